// The one failure of the command line: a message for stderr and exit
// status 2. Every check of the front end raises it; the engine's own errors
// are turned into it where the front end knows which file they concern.
// Its messages name pieces of input as core/MessageText.h shows them.
#pragma once

#include <stdexcept>
#include <string>

#include "core/MessageText.h"

namespace twinscope::cli {

class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace twinscope::cli
