// Registry of the Qt Test classes of gui_tests. A test file ends with
//   TWINSCOPE_GUI_TEST(MyTest)
// at the start of a line (the build reads that line to make one ctest test
// per class) and needs no change anywhere else.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace twinscope::guitest {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

struct RegisteredTest {
    std::string name;
    TestFactory make;
};

std::vector<RegisteredTest>& Registry();
int Register(const char* name, TestFactory make);

}  // namespace twinscope::guitest

#define TWINSCOPE_GUI_TEST(Class)                 \
    static const int twinscope_gui_test_##Class = \
        ::twinscope::guitest::Register(#Class, [] { return std::unique_ptr<QObject>(new Class); })
