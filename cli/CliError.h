// The one failure of the command line: a message for stderr and exit
// status 2. Every check of the front end raises it; the engine's own errors
// are turned into it where the front end knows which file they concern.
#pragma once

#include <stdexcept>
#include <string>

namespace twinscope::cli {

class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 'name' in single quotes, for messages.
inline std::string Quoted(const std::string& name) {
    return "'" + name + "'";
}

}  // namespace twinscope::cli
