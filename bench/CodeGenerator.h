// Generated source text for the benchmarks.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace twinscope {

// Source text that looks like C: functions of assignments, calls, branches and
// loops over a vocabulary of names, many "}" and "return 0;" lines, some
// comments, and a few percent of lines in blocks copied from earlier on
// (sometimes with one line changed), as a copy-and-paste habit leaves them.
class CodeGenerator {
public:
    // Equal seeds give equal text only within one build: the standard fixes mt19937 but neither
    // the algorithm of uniform_int_distribution nor the order in which the operands of + draw
    // their numbers. Adding or removing a draw changes all text after it, and timings then no
    // longer compare with earlier ones.
    explicit CodeGenerator(unsigned seed) : rng_(seed) {}

    // Appends whole functions and copied blocks until count is reached, then cuts the surplus, so
    // the text may end in the middle of a function. The random state is not reset: a second call
    // on the same object gives different text, with copies taken from that text alone.
    std::vector<std::string> Lines(int count) {
        lines_.clear();
        lines_.reserve(static_cast<std::size_t>(count) + 64);
        while (static_cast<int>(lines_.size()) < count) {
            // CopyBlock needs more lines than the longest block of 40, which the 200 guarantees.
            // The 3 percent is per choice between block and function, not per line.
            if (lines_.size() > 200 && Chance(3)) {
                CopyBlock();
            } else {
                Function();
            }
        }
        lines_.resize(static_cast<std::size_t>(count));
        return lines_;
    }

private:
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    std::string Name() {
        static const char* const stems[] = {"count", "index",  "buffer", "node", "value", "result",
                                            "size",  "offset", "length", "item", "entry", "total",
                                            "flag",  "state",  "next",   "key"};
        // 16 stems times 401 numbers make 6,416 possible names.
        return std::string(stems[Uniform(0, 15)]) + std::to_string(Uniform(0, 400));
    }
    std::string Indent(int depth) { return std::string(static_cast<std::size_t>(4 * depth), ' '); }

    // Branches and loops nest by recursion without a depth limit. It ends because one statement
    // leads to 0.3 inner ones on average: one case in ten adds one, another adds two.
    void Statement(int depth) {
        const std::string in = Indent(depth);
        switch (Uniform(0, 9)) {
            case 0:
                lines_.push_back(in + "int " + Name() + " = " + std::to_string(Uniform(0, 99)) +
                                 ";");
                break;
            case 1:
                lines_.push_back(in + Name() + " = " + Name() + " + " + Name() + ";");
                break;
            case 2:
                lines_.push_back(in + Name() + "(" + Name() + ", " + Name() + ");");
                break;
            case 3:
                lines_.push_back(in + "if (" + Name() + " > " + std::to_string(Uniform(0, 9)) +
                                 ") {");
                Statement(depth + 1);
                if (Chance(40)) {
                    lines_.push_back(in + "    return 0;");
                }
                lines_.push_back(in + "}");
                break;
            case 4:
                lines_.push_back(in + "for (int i = 0; i < " + Name() + "; i++) {");
                Statement(depth + 1);
                Statement(depth + 1);
                lines_.push_back(in + "}");
                break;
            case 5:
                if (Chance(70)) {
                    lines_.push_back(in + "// " + Name() + " must stay below " + Name());
                } else {
                    // A copied block may begin or end between these two lines, which leaves a
                    // comment without its other half.
                    lines_.push_back(in + "/* " + Name() + " is owned by " + Name());
                    lines_.push_back(in + "   and released with it. */");
                }
                break;
            case 6:
                lines_.push_back(in + Name() + "++;");
                break;
            case 7:
                lines_.push_back(in + "break;");
                break;
            default:
                lines_.push_back(in + Name() + "->" + Name() + " = " + Name() + ";");
                break;
        }
    }

    void Function() {
        lines_.push_back("static int " + Name() + "(int " + Name() + ", int " + Name() + ")");
        lines_.push_back("{");
        const int statements = Uniform(3, 20);
        for (int k = 0; k < statements; ++k) {
            Statement(1);
        }
        lines_.push_back("    return 0;");
        lines_.push_back("}");
        lines_.push_back("");
    }

    void CopyBlock() {
        const int length = Uniform(5, 40);
        // The source lies wholly within the lines present before copying starts: with 201 lines
        // and length 40, from is at most 160 and the last line read is 199.
        const int from = Uniform(0, static_cast<int>(lines_.size()) - length - 1);
        // -1 equals no k, so the block is then copied unchanged.
        const int changed = Chance(30) ? Uniform(0, length - 1) : -1;
        for (int k = 0; k < length; ++k) {
            lines_.push_back(k == changed ? "    " + Name() + " = 1;"
                                          : lines_[static_cast<std::size_t>(from + k)]);
        }
    }

    std::mt19937 rng_;
    std::vector<std::string> lines_;
};

}  // namespace twinscope
