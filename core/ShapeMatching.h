// Shape matching: copies whose names, numbers and strings
// were changed are found by classing the lines' shapes instead of their text,
// and the copies of a class are told apart afterwards: identical, or with the
// renamings found.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clones.h"
#include "core/MultiFile.h"
#include "engine/DupDetector.h"
#include "engine/LexedTranslation.h"

namespace twinscope {

struct LineShapes {
    // A detector whose TranList holds, for each translated line, its number
    // field and its shape (the text where the file has no known language),
    // with LineClass built over them. Absent unless shapes were asked for.
    std::unique_ptr<DupDetector> detector;
    std::vector<int> tokens;  // per translated line
    // With the shapes: per translated line, TextFingerprint of the compared
    // text of detector's entry (what the classes' fingerprints are made of).
    std::vector<std::uint64_t> hashes;
};

// The shapes (when shapes is true) and token counts of the translated lines.
// Those of an entry that lexed holds (a file whose comments a lexer found,
// lexed as the file has it) are taken from there. Any
// other file is lexed by the family of its name, its translated lines in
// order with one state; a line of a file of no known family counts its
// blank-separated words. Files are lexed on up to jobs threads, with the
// same result for any number.
LineShapes BuildLineShapes(const DupDetector& translated, const std::vector<int>& tranRows,
                           const std::vector<RowOrigin>& rows,
                           const std::vector<std::string>& files, bool shapes, int jobs,
                           const LexedEntries* lexed = nullptr);

// Sets identical and renamings on each copy of each class: compared with the
// class's first copy, by translated text and, where the text differs, by the
// names that take each other's places (at most kMaxRenamings, "total → sum").
// On up to jobs threads, with the same result for any number.
inline constexpr std::size_t kMaxRenamings = 5;
void DescribeRenamedCopies(const DupDetector& translated, const std::vector<int>& tranRows,
                           const std::vector<RowOrigin>& rows,
                           const std::vector<std::string>& files,
                           std::vector<CloneClassPlaces>& classes, int jobs = 1);

// The same from the exact classes of the entries and their compared texts
// (textOf(entry)), for a caller that keeps those without a TranList; textOf
// is called from several threads at once when jobs is above 1.
void DescribeRenamedCopies(std::span<const int> exactClasses,
                           const std::function<std::string_view(int entry)>& textOf,
                           const std::vector<int>& tranRows, const std::vector<RowOrigin>& rows,
                           const std::vector<std::string>& files,
                           std::vector<CloneClassPlaces>& classes, int jobs = 1);

}  // namespace twinscope
