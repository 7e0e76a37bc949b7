// How both front ends count the files that a walk left out (WalkResult's
// lists), in one wording: "1 link out of the tree skipped".
#pragma once

#include <cstddef>
#include <string>

namespace twinscope {

enum class WalkSkip {
    Binary,       // WalkResult::binarySkipped
    LinkOutside,  // WalkResult::linksOutside
    Special,      // WalkResult::specialSkipped
};

// "N ... skipped" for count files of the kind, singular for one.
std::string SkippedCountText(WalkSkip kind, std::size_t count);

}  // namespace twinscope
