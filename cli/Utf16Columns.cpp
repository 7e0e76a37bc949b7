/*
 * Turns byte columns into UTF-16 columns in one batch, so that a conversion reads a file once
 * however many of its places are wanted. Want collects the places, Convert sorts them and fills in
 * the answers, and Of finds them by binary search. Of relies on the order Convert leaves, so the
 * calls to Want must come before it.
 */
#include "cli/Utf16Columns.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "cli/Output.h"
#include "engine/Errors.h"
#include "engine/FileBytes.h"
#include "engine/LineCutter.h"

namespace twinscope::cli {

// With "é" (2 bytes) and an emoji (4 bytes) in front, byte column 7 gives 1 + 2 units and so
// column 4.
int Utf16Column(std::string_view line, int byteColumn) {
    const std::size_t end =
        std::min(line.size(), static_cast<std::size_t>(std::max(byteColumn, 1) - 1));
    const std::string_view before = line.substr(0, end);
    long long units = 0;
    for (std::size_t i = 0; i < before.size();) {
        const std::size_t n =
            static_cast<unsigned char>(before[i]) < 0x80 ? 1 : Utf8Length(before, i);
        units += n == 4 ? 2 : 1;
        // A length of 0 must still move one byte on, or the loop would not end.
        i += n == 0 ? 1 : n;
    }
    // Past the line's end (a copy of a line that has changed since), bytes as units.
    units += std::max(byteColumn, 1) - 1 - static_cast<long long>(end);
    return static_cast<int>(std::min<long long>(units + 1, INT_MAX));
}

// The answer, column, stays out of the order: Convert changes it in the sorted list, and Of
// searches without knowing it.
bool Utf16Columns::Place::operator<(const Place& other) const {
    return std::tie(file, line, byteColumn) < std::tie(other.file, other.line, other.byteColumn);
}

void Utf16Columns::Want(int file, int line, int byteColumn) {
    places_.push_back({file, line, byteColumn, byteColumn});
}

void Utf16Columns::Convert(const std::vector<std::string>& files) {
    std::sort(places_.begin(), places_.end());
    places_.erase(std::unique(places_.begin(), places_.end(),
                              [](const Place& a, const Place& b) { return !(a < b) && !(b < a); }),
                  places_.end());
    for (auto from = places_.begin(); from != places_.end();) {
        const int file = from->file;
        const auto to =
            std::find_if(from, places_.end(), [file](const Place& p) { return p.file != file; });
        std::string bytes;
        if (file >= 0 && static_cast<std::size_t>(file) < files.size()) {
            try {
                bytes = ReadFileBytes(files[static_cast<std::size_t>(file)], true);
            } catch (const Error&) {
                from = to;  // gone since: the byte columns stay
                continue;
            }
        }
        int number = 0;
        auto next = from;
        ForEachLine(bytes, [&](std::string_view line) {
            ++number;
            // Only a line below 1 can be behind here: the loop below has used up the places of
            // each earlier line.
            while (next != to && next->line < number)
                ++next;  // no such line
            for (; next != to && next->line == number; ++next)
                next->column = Utf16Column(line, next->byteColumn);
        });
        from = to;
    }
}

int Utf16Columns::Of(int file, int line, int byteColumn) const {
    const Place key{file, line, byteColumn, 0};
    const auto at = std::lower_bound(places_.begin(), places_.end(), key);
    // The search may land on the next greater place, which the second test rejects.
    return at != places_.end() && !(key < *at) ? at->column : byteColumn;
}

}  // namespace twinscope::cli
