// Files and readings shared by the main window's tests: a listing with two
// duplicated blocks, listings whose line numbers stop the run, comment rules,
// and the match list's run lengths.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "app/gui/ListingView.h"
#include "app/gui/Unit1.h"
#include "tests/gui/FormFixture.h"

namespace twinscope::guitest {

// A file with two duplicated blocks: 14 lines (A) and 6 lines (B), each
// copy surrounded by lines that occur once.
inline std::string CodeWithDuplicates() {
    std::string text;
    int filler = 0;
    auto fillers = [&](int n) {
        for (int i = 0; i < n; ++i, ++filler) {
            text += "int filler" + std::to_string(filler) + " = " + std::to_string(filler) + ";\n";
        }
    };
    auto blockA = [&] {
        for (int j = 0; j < 14; ++j) {
            text += "    x" + std::to_string(j) + " = y" + std::to_string(j) + " + 1;\n";
        }
    };
    auto blockB = [&] {
        for (int j = 0; j < 6; ++j) {
            text += "    call_b" + std::to_string(j) + "();\n";
        }
    };
    fillers(3);
    blockA();
    fillers(3);
    blockB();
    fillers(3);
    blockA();
    fillers(3);
    blockB();
    fillers(3);
    return text;
}

// Run lengths N of the match lines, in list order.
inline QList<int> RunLengths(const TForm1& form) {
    QList<int> lengths;
    static const QRegularExpression pattern("^Matched (\\d+) executable lines starting at ");
    for (const std::string& line : form.MatchLines()) {
        const auto match = pattern.match(QString::fromStdString(line));
        lengths.append(match.hasMatch() ? match.captured(1).toInt() : -1);
    }
    return lengths;
}

inline int DetectorThreshold(const TForm1& form) {
    return form.State.Detector->ThresholdLess1 + 1;
}

// The view's text without the empty line after the final line break.
inline QString ViewText(const twinscope::ListingView* view) {
    QString text = view->toPlainText();
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    return text;
}

// Replaces %name% in every parameter by the path of that file in the fixture.
inline std::vector<std::string> Parameters(const FormFixture& f, const QStringList& raw) {
    std::vector<std::string> params;
    for (QString p : raw) {
        static const QRegularExpression placeholder("%([a-z0-9.]+)%");
        const auto match = placeholder.match(p);
        if (match.hasMatch()) {
            p.replace(match.captured(0),
                      QString::fromStdString(f.Path(match.captured(1).toStdString())));
        }
        params.push_back(p.toStdString());
    }
    return params;
}

inline void WriteStandardFiles(FormFixture& f) {
    f.WriteFile("code.c", CodeWithDuplicates());
    f.WriteFile("step20.txt", "100 alpha\n120 beta\n140 gamma\n160 delta\n");
    f.WriteFile("falling.txt", "10 A\n5 B\n3 C\n2 D\n");
}

inline const char* const kCommentRules =
    "[CONFIG]\r\nMINLINES=8\r\n[WholeLineComment]\r\nHash=#\t1\r\n";

}  // namespace twinscope::guitest
