// Runner of gui_tests: "gui_tests" runs every registered class, "gui_tests
// Name [Qt Test options]" runs one, "gui_tests --list" names them all.
#include <QTest>
#include <cstdio>
#include <cstring>

#include "app/gui/Application.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/GuiTestRegistry.h"

namespace twinscope::guitest {

std::vector<RegisteredTest>& Registry() {
    static std::vector<RegisteredTest> tests;
    return tests;
}

int Register(const char* name, TestFactory make) {
    Registry().push_back({name, std::move(make)});
    return static_cast<int>(Registry().size());
}

FakeDialogs& FallbackDialogs() {
    static FakeDialogs fallback;
    return fallback;
}

}  // namespace twinscope::guitest

int main(int argc, char** argv) {
    using twinscope::guitest::Registry;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& test : Registry()) {
            std::printf("%s\n", test.name.c_str());
        }
        return 0;
    }
    std::string only;
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        // Hand the remaining options to Qt Test.
        argv[1] = argv[0];
        ++argv;
        --argc;
    }

    twinscope::Application app(argc, argv, twinscope::guitest::FallbackDialogs());
    // Tests close windows all the time; that must not end anything.
    app.setQuitOnLastWindowClosed(false);

    int failures = 0;
    bool found = only.empty();
    for (const auto& test : Registry()) {
        if (!only.empty() && test.name != only) {
            continue;
        }
        found = true;
        const std::unique_ptr<QObject> object = test.make();
        failures += QTest::qExec(object.get(), argc, argv);
    }
    if (!found) {
        std::fprintf(stderr, "No test class named %s\n", only.c_str());
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
