// SARIF counts a region's columns in UTF-16 code units, token runs place
// their copies by bytes: the columns of the copies written, converted from
// their lines as the files hold them now.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace twinscope::cli {

// The 1-based UTF-16 column of the 1-based byte column of line (up to one
// past its end): the bytes before it read as UTF-8, where a byte of no valid
// sequence counts one unit and a code point above U+FFFF two.
int Utf16Column(std::string_view line, int byteColumn);

// Collects the places to convert, reads each file that holds one once, and
// answers them.
class Utf16Columns {
public:
    // A byte column of a line (both 1-based) in a file (an index of the run's files).
    void Want(int file, int line, int byteColumn);
    // Reads the files of the places wanted, one at a time.
    void Convert(const std::vector<std::string>& files);
    // The converted column; the byte column itself for a place not wanted,
    // a file that cannot be read now or a line it no longer has.
    int Of(int file, int line, int byteColumn) const;

private:
    struct Place {
        int file = 0;
        int line = 0;
        int byteColumn = 0;
        int column = 0;  // the answer, byteColumn until converted
        bool operator<(const Place& other) const;
    };
    std::vector<Place> places_;
};

}  // namespace twinscope::cli
