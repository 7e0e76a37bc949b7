// FormFixture: a main window for one test, with fake dialogs, no settings
// file unless the test writes one, and files in a temporary folder that goes
// away with the fixture.
//
//   FormFixture f;
//   f.WriteFile("a.c", "...");
//   f.Create({"F=" + f.Path("a.c")});   // parameters; settings: f.settings
//   f.Activate();                       // shows the window, first activation
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/Unit1.h"
#include "tests/gui/FakeDialogs.h"

namespace twinscope::guitest {

class FormFixture {
public:
    QTemporaryDir dir;
    FakeDialogs dialogs;
    // Settings file contents; nullopt: no settings file at all.
    std::optional<std::string> settings;
    std::unique_ptr<TForm1> form;

    std::string Path(const std::string& name) const {
        return (dir.path() + "/" + QString::fromStdString(name)).toStdString();
    }

    // Writes bytes exactly as given, in folders made as needed; returns the
    // full path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        QFile file(QString::fromStdString(path));
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qFatal("cannot write %s", path.c_str());
        }
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    // The program "lies" in the temporary folder, so help and settings
    // files beside it are the test's own.
    TForm1& Create(const std::vector<std::string>& parameters = {}) {
        LaunchInfo launch;
        launch.programPath = Path("twinscope");
        launch.parameters = parameters;
        launch.settingsPath = settings ? WriteFile("twinscope.ini", *settings) : std::string();
        form = std::make_unique<TForm1>(launch, dialogs);
        return *form;
    }

    // Shows the window and lets the first activation happen.
    TForm1& Activate() {
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) {
            qWarning("window not exposed");
        }
        QCoreApplication::processEvents();
        if (!form->Activated()) {
            form->FormActivate();
        }
        return *form;
    }
};

// The lines, each followed by a line feed: the text of a test file.
inline std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The parts one after the other: the lines of a test file built of blocks.
inline std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Two blocks of six lines long enough for the token floor of a folder run,
// with no line in common.
inline const std::vector<std::string> kLongBlock = {
    "int total = first_value + second_value * 3;", "int rest = total - limit_value / 2;",
    "if (rest > maximum) { rest = maximum - 1; }", "values[index] = rest + total * scale;",
    "report(values, index, total, rest);",         "index = index + step_size + 1;"};
inline const std::vector<std::string> kOtherLongBlock = {
    "count = count + weight * factor;",      "while (count > bound) { count = count - 7; }",
    "table[count] = table[count - 1] + 2;",  "print_line(table, count, weight, factor);",
    "weight = weight * 2 + offset - count;", "factor = factor + weight / 3 + offset;"};

// Five distinct statements: a block long enough for the default threshold.
inline const std::vector<std::string> kBlock = {"alpha = 1;", "beta = alpha + 2;", "gamma(beta);",
                                                "delta = gamma * 3;", "return delta;"};

}  // namespace twinscope::guitest
