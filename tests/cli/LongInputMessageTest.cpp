// Error messages quote a huge input by its beginning only, so that every
// error stays one short line on stderr.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

// Input is quoted from three sources: a file's text, an option's value and a file name. Each is
// cut to 120 characters before the dots.
TEST(LongInputMessage, QuotedInputIsCutWithAnEllipsis) {
    ScratchDir dir;
    const std::string digits(10'000'000, '7');
    dir.Write("big.c", "1" + digits + " x\n2 y\n3 z\n");
    dir.Write("field.c", digits + "x a\n" + digits + "y b\n");
    const std::string huge(100'000, '9');
    // The number in big.c is a 1 followed by sevens, so its first 120 characters are the 1 and 119
    // sevens.
    const std::string shown120 = std::string(1, '1') + std::string(119, '7') + "...";
    // The missing file's name has 202 characters, below the usual limit of 255, so opening it
    // fails as not found and not as too long.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--no-settings", "big.c"},
         "twinscope-cli: 'big.c' line 1: the line number " + shown120 +
             " does not fit in 32 bits\n"},
        {{"--no-settings", "-t", huge, "big.c"},
         "twinscope-cli: bad threshold '" + std::string(120, '9') +
             "...': expected a whole number of 2 or more\n"},
        {{"--no-settings", std::string(200, 'n') + ".c"},
         "twinscope-cli: cannot open '" + std::string(120, 'n') +
             "...': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli(c.args, dir.Path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
}  // namespace twinscope::clitest
