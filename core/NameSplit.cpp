/*
 * Cuts the bytes at one separator in a single forward pass, copying out each non-empty stretch.
 */
#include "core/NameSplit.h"

namespace twinscope {

std::vector<std::string> SplitNameList(const std::string& bytes, bool nulSeparated) {
    const char separator = nulSeparated ? '\0' : '\n';
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string::npos)
            end = bytes.size();
        std::size_t length = end - start;
        // "\r\n" shrinks from length 1 to 0 here, so the test below drops it.
        if (!nulSeparated && length > 0 && bytes[end - 1] == '\r')
            --length;
        if (length > 0)
            names.push_back(bytes.substr(start, length));
        // Past an unterminated last name this is size + 1, which ends the loop.
        start = end + 1;
    }
    return names;
}

}  // namespace twinscope
