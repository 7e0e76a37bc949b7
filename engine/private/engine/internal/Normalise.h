// Line normalisation helpers shared inside the engine.
#pragma once

#include <string>
#include <string_view>

namespace twinscope {

// Appends DupDetector::CompactBlanks(text) to out, without a string of its own.
void AppendCompactBlanks(std::string& out, std::string_view text);

}  // namespace twinscope
