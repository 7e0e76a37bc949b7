// A small tree of three clone classes for the tests of the report formats,
// with an awkward file name and a line whose text each format must escape.
#pragma once

#include <string>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {

// lines distinct lines named name0, name1, ..., each ending in extra; enough
// tokens per line for the default floor.
inline std::string Block(const std::string& name, int lines, const std::string& extra = "") {
    std::string out;
    for (int i = 0; i < lines; ++i) {
        out += "int " + name + std::to_string(i) + "(int x) { return x * " + std::to_string(i) +
               " + step(x, " + std::to_string(i) + ")" + extra + "; }\n";
    }
    return out;
}

// Three classes: f (a.c, sub/b.c), g whose lines end in awkward (a.c and
// oddName), h in all three files.
inline void WriteReportTree(const ScratchDir& dir, const std::string& oddName,
                            const std::string& awkward) {
    const std::string f = Block("f", 8);
    const std::string g = Block("g", 6, awkward);
    const std::string h = Block("h", 7, " - 1");
    dir.Write("a.c", "// a\n" + f + "int a1;\n" + g + "int a2;\n" + h);
    dir.Write("sub/b.c", f + "\nint b1;\n" + h);
    dir.Write(oddName, "int c1;\n" + g + "int c2;\n" + h);
}

}  // namespace twinscope::clitest
