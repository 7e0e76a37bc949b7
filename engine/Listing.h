// Listing preparation: deletes blank lines and makes every line of a listing
// begin with a line-number field, keeping strictly increasing numbers (padded
// to one width) or numbering the lines afresh.
#pragma once

#include "engine/StringList.h"

namespace twinscope {

// Prepares the listing in place and returns TextColumn, the 1-based column at
// which the text of every line begins; 0 for a listing that is (or becomes)
// empty. Raises ConversionError for a leading number that does not fit in 32
// bits, leaving the listing with its blank lines deleted and nothing else done,
// and the Error of PadLineNumbers for number fields too wide to pad.
int PrepareListing(StringList& listing, int jobs = HardwareJobs());

// The row whose leading number PrepareListing could not read (it does not
// fit in 32 bits), among the rows it reads numbers from; -1 for none.
int RowOfOversizedNumber(const StringList& listing);

// That row with the length of its leading digit run; row -1 for none.
struct OversizedNumber {
    int row = -1;
    int digits = 0;
};
OversizedNumber FindOversizedNumber(const StringList& listing);

// Puts "i+1" padded with '0' to the digit count of the line count, and one
// space, in front of every line (on several threads: in the room kept in
// front of the lines when there is enough, else in one copy of the listing's
// bytes); returns the column just after that prefix.
int NumberLines(StringList& listing, int jobs = HardwareJobs());

// The room in front of each line (StringList::KeepRoomInFront) in which
// NumberLines numbers a listing of fewer than ten million lines in place.
inline constexpr std::size_t kNumberingRoom = 8;

// Left-pads every line's leading digit run with '0' to width digits. Raises
// Error, changing nothing, when that would add more than 1 GiB to the listing
// (a number field of millions of leading zeros).
void PadLineNumbers(int width, StringList& listing, int jobs = HardwareJobs());

}  // namespace twinscope
