// .twinscope.toml: the options of twinscope-cli that a project fixes, in a
// file at the top of its checkout (the working directory of the run).
//
//   paths = ["src", "include"]      # when the command line names none
//   threshold = 6
//   exclude = ["third_party", "*.pb.cc"]
//   shape = true
//
// Keys are the long option names without "--" (cli/OptionTable.cpp); a
// switch takes true or false, a number option an integer, --fail-above any
// number, the others a string, and a repeatable option also an array of
// strings. An option on the command line wins: its value, or for a
// repeatable option its list, replaces the file's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace twinscope::cli {

inline constexpr const char* kProjectConfigFile = ".twinscope.toml";

// The arguments of a run: args with the options of the file at path put
// before them, leaving out those that args give. Without the file, or when
// args hold --no-config, --help, --version or --list-langs, args as they
// are. Raises CliError for a file that cannot be read, is larger than
// 1 MiB or is no valid TOML, and for an unknown key or a value of the wrong
// type or range, naming the file, the line and the key.
std::vector<std::string> WithProjectConfig(const std::vector<std::string>& args,
                                           const std::string& path = kProjectConfigFile);

// The same for text, the bytes of such a file; path names it in messages.
std::vector<std::string> WithProjectConfigText(const std::vector<std::string>& args,
                                               std::string_view text, const std::string& path);

// False in a build without toml++, which refuses every project config file.
bool ProjectConfigSupported();

}  // namespace twinscope::cli
