// Names in bytes, one a line or NUL-terminated: the rule of --files-from
// lists and of git's -z listings.
#pragma once

#include <string>
#include <vector>

namespace twinscope {

// Names end at a line feed (a CR before it is dropped, so lists written on
// Windows work) or, with nulSeparated, at a NUL byte, and are kept byte for
// byte otherwise; empty names are left out.
std::vector<std::string> SplitNameList(const std::string& bytes, bool nulSeparated);

}  // namespace twinscope
