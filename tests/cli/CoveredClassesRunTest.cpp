// twinscope-cli: a token run or a gapped class whose copies all lie inside
// different copies of a class at least as long is not listed; one with a
// copy elsewhere is.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

// A table of entries of 10 tokens each, the same entry every time.
std::string Table(const std::string& head, int entries) {
    std::string text = head + " = {\n";
    for (int k = 0; k < entries; ++k)
        text += "    { 1, 2, 3, 4 },\n";
    return text + "};\n";
}

// Lines of a function body: two that recur alone, one between, four that
// recur alone.
const char* const kOpening =
    "    first_value = read_first(source, 1);\n"
    "    second_value = read_second(source, 2);\n";
const char* const kBetween = "    third_value = read_third(source, 3);\n";
const char* const kClosing =
    "    check(first_value, second_value, 4);\n"
    "    check(second_value, third_value, 5);\n"
    "    check(third_value, first_value, 6);\n"
    "    report(first_value + second_value + third_value);\n";

// Per class its length, copies and whether it is gapped, sorted.
using Shape = std::tuple<int, int, bool>;
std::vector<Shape> ShapesOf(const std::string& out) {
    std::vector<Shape> shapes;
    const nlohmann::json result = nlohmann::json::parse(out);
    for (const nlohmann::json& c : result.at("classes")) {
        shapes.emplace_back(c.at("length").get<int>(), static_cast<int>(c.at("copies").size()),
                            c.value("gapped", false));
    }
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

TEST(CoveredClassesRun, ListsNoClassOverThePlacesOfALongerOne) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> args;
        std::vector<Shape> classes;  // sorted
    } cases[] = {
        // The table matches itself one entry on (110 tokens, two copies in
        // each file, which one copy of the table cannot hold); shifted by
        // two to seven entries it gave six more classes over the same places.
        {"a table of equal entries in two files",
         {{"a.c", Table("int first_table[]", 12) + "int after_a(void);\n"},
          {"b.c", Table("static long second_table[]", 12) + "void after_b(int);\n"}},
         {"--tokens"},
         {{110, 4, false}, {126, 2, false}}},
        // A shorter table in a third file: the shorter runs have copies
        // there, outside the copies of the whole tables, and stay.
        {"a table of equal entries, a shorter one in a third file",
         {{"a.c", Table("int first_table[]", 12) + "int after_a(void);\n"},
          {"b.c", Table("static long second_table[]", 12) + "void after_b(int);\n"},
          {"c.c", Table("short third_table[]", 7)}},
         {"--tokens"},
         {{60, 6, false},
          {70, 13, false},
          {72, 3, false},
          {74, 3, false},
          {110, 4, false},
          {126, 2, false}}},
        // The pieces before and after the middle line recur elsewhere apart,
        // and were joined around a "gap" that both copies share.
        {"a gapped class over the copies of an exact one",
         {{"a.c", std::string("void a(void) {\n") + kOpening + kBetween + kClosing + "}\n"},
          {"b.c", std::string("void b(void) {\n    int unused = 0;\n") + kOpening + kBetween +
                      kClosing + "}\n"},
          {"c.c", std::string("void c(void) {\n") + kOpening + "    other(7);\n}\n"},
          {"d.c", std::string("void d(void) {\n    more(8);\n") + kClosing + "}\n"}},
         {"-t", "5", "--min-tokens", "0"},
         {{5, 3, false}, {8, 2, false}}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::vector<std::string> args = {"-q", "--no-settings", "--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        for (const auto& [name, text] : c.files) {
            dir.Write(name, text);
            args.push_back(name);
        }
        const CliResult r = RunCli(args, dir.Path());
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(ShapesOf(r.out), c.classes) << c.name << "\n" << r.out;
    }
}

}  // namespace
}  // namespace twinscope::clitest
