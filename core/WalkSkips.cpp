/*
 * Picks a whole phrase by kind and number, then puts the count before it.
 */
#include "core/WalkSkips.h"

namespace twinscope {

std::string SkippedCountText(WalkSkip kind, std::size_t count) {
    // Zero takes the plural too: "0 binary files skipped".
    const bool one = count == 1;
    const char* what = "";
    switch (kind) {
        case WalkSkip::Binary:
            what = one ? " binary file skipped" : " binary files skipped";
            break;
        case WalkSkip::LinkOutside:
            // The plural falls inside this phrase, so an "s" added at the end would not do.
            what = one ? " link out of the tree skipped" : " links out of the tree skipped";
            break;
        case WalkSkip::Special:
            what = one ? " special file skipped" : " special files skipped";
            break;
    }
    // Each phrase brings its own leading blank.
    return std::to_string(count) + what;
}

}  // namespace twinscope
