// The code of every clone class's copies, for the classes browser's filter:
// read by the run on its worker thread, so that filtering never waits for a
// file on the window's thread.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

namespace twinscope {

struct FolderAnalysis;

// Characters of code kept in all: far above the copies of any real tree,
// and a bound on what a pathological one costs (twice this in bytes).
constexpr std::size_t kMaxCopiesCode = std::size_t{32} << 20;

// Per class of analysis: the lines of its copies as their files hold them
// now, each ended by '\n'. Each file is read once; one that cannot be read
// (gone since the run) adds nothing, and once maxChars are kept the
// classes left get nothing more, so they pass the filter by path only.
// Raises FolderRunCancelled once cancelled says so (asked between files).
std::vector<QString> ReadCopiesCode(const FolderAnalysis& analysis,
                                    const std::function<bool()>& cancelled = {},
                                    std::size_t maxChars = kMaxCopiesCode);

}  // namespace twinscope
