// The names of a --files-from list.
#include "cli/NameList.h"

#include <gtest/gtest.h>

#include <functional>

#include "cli/CliError.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::cli {
namespace {

using clitest::ScratchDir;

TEST(NameList, NamesEndAtLineFeedsOrAtNulBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        bool nul;
        std::vector<std::string> names;
    };
    // With nul set only zero bytes end a name, so line feeds and carriage returns stay in it.
    // Otherwise a \r before the line feed is cut, while spaces are kept. Empty names are dropped
    // either way. The s suffix matters: a plain literal would stop at its first zero byte.
    const Case cases[] = {
        {"a.c\nsrc/b.c\n", false, {"a.c", "src/b.c"}},
        {"a.c\nlast.c", false, {"a.c", "last.c"}},
        {"\n\na.c\n\n", false, {"a.c"}},
        {"win.c\r\nb.c\r\n", false, {"win.c", "b.c"}},
        {" spaced name.c \n", false, {" spaced name.c "}},
        {"a.c\0line\nfeed.c\0\0"s, true, {"a.c", "line\nfeed.c"}},
        {"cr.c\r\0"s, true, {"cr.c\r"}},
        {"", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitNameList(c.bytes, c.nul), c.names) << c.bytes;
}

TEST(NameList, AMissingOrOversizedListIsAnError) {
    ScratchDir scratch;
    const std::string list = scratch.Write("list", "a.c\nb.c\n");
    EXPECT_EQ(ReadNameList(list, false), (std::vector<std::string>{"a.c", "b.c"}));
    // Returns a text even when nothing is thrown, so a missing error shows up as a mismatch.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const CliError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The list holds two names of three bytes with their line feeds, 8 bytes in all, so 7 is the
    // largest limit that must refuse it.
    EXPECT_EQ(message([&] { ReadNameList(list, false, 7); }),
              "cannot read file list '" + list + "': longer than 7 bytes");
    EXPECT_EQ(message([&] { ReadNameList(list + ".missing", false); }),
              "cannot read file list '" + list + ".missing': No such file or directory");
    EXPECT_EQ(message([&] { ReadNameList(scratch.Path().string(), false); }),
              "cannot read file list '" + scratch.Path().string() + "': is a directory");
}

}  // namespace
}  // namespace twinscope::cli
