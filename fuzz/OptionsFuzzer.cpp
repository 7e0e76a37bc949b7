// Fuzz target for the command line of twinscope-cli: the bytes are cut at
// zero bytes into arguments (a zero byte is the one byte no argument can
// hold) and handed to ParseOptions; the include and exclude patterns it
// collects are then matched against the arguments themselves.
//
// The one allowed failure is CliError, and its message must stay on one
// line whatever the arguments hold: it goes to stderr as the program's
// single line of complaint.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliError.h"
#include "cli/Options.h"
#include "core/FileWalk.h"
#include "fuzz/FuzzCheck.h"

using namespace twinscope::cli;
using twinscope::MatchesAny;
using twinscope::fuzz::Check;

namespace {

std::vector<std::string> Arguments(std::string_view bytes) {
    std::vector<std::string> args;
    std::size_t from = 0;
    while (from <= bytes.size()) {
        std::size_t to = bytes.find('\0', from);
        if (to == std::string_view::npos)
            to = bytes.size();
        args.emplace_back(bytes.substr(from, to - from));
        from = to + 1;
    }
    return args;
}

void CheckOneLine(std::string_view message) {
    for (char ch : message) {
        const auto c = static_cast<unsigned char>(ch);
        Check(c >= 0x20 && c != 0x7F, "CliError message holds a control byte");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args =
        Arguments(std::string_view(reinterpret_cast<const char*>(data), size));
    Options o;
    try {
        o = ParseOptions(args);
    } catch (const CliError& e) {
        CheckOneLine(e.what());
        return 0;
    }
    Check(o.paths.size() <= args.size(), "more paths than arguments");
    Check(!o.threshold || *o.threshold >= 2, "threshold below 2 accepted");
    Check(!(o.settingsFile && o.noSettings), "--settings and --no-settings both taken");
    const std::vector<std::string>& includes = o.includes.empty() ? DefaultIncludes() : o.includes;
    for (const std::string& arg : args) {
        MatchesAny(includes, arg, arg);
        MatchesAny(o.excludes, arg, "sub/" + arg);
    }
    return 0;
}
