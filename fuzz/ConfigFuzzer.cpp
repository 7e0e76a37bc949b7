// Fuzz target for .twinscope.toml: the bytes are the file, read for a run
// whose command line names one path. The one allowed failure is CliError,
// on one line; the arguments it gives must be taken or refused by
// ParseOptions with a CliError too (two options of the file may exclude
// each other), never anything else.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliError.h"
#include "cli/Options.h"
#include "cli/ProjectConfig.h"
#include "fuzz/FuzzCheck.h"

using namespace twinscope::cli;
using twinscope::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    try {
        args = WithProjectConfigText({"src"}, text, ".twinscope.toml");
    } catch (const CliError& e) {
        for (const char ch : std::string_view(e.what())) {
            const auto c = static_cast<unsigned char>(ch);
            Check(c >= 0x20 && c != 0x7F, "CliError message holds a control byte");
        }
        return 0;
    }
    Check(!args.empty() && args.back() == "src", "the command line's path is lost");
    try {
        ParseOptions(args);
    } catch (const CliError&) {
    }
    return 0;
}
