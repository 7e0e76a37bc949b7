// The clone classes of a result that twinscope-cli wrote with --format json,
// read back so that a front end shows them without a run. Only the classes
// are read (fingerprint, length and the copies' places); the other members,
// the match pairs among them, are passed over unread, so that their form may
// change between versions.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clones.h"

namespace twinscope {

struct ResultClasses {
    int version = 0;
    // Every file a copy names, once, as the result names it.
    std::vector<std::string> files;
    // As the result lists them; file and lastFile index files. Copies carry
    // no TranList entry (firstEntry 0).
    std::vector<CloneClassPlaces> classes;
    // The copies say whether they are identical: the run matched shapes, and
    // the fingerprints are those of the lines' shapes.
    bool shape = false;
    // The run compared tokens ("tokens": true): lengths count tokens and
    // every class is a tokenRun; copies may begin and end inside lines.
    bool tokens = false;
};

// One line that names the file and what is wrong with it.
class ResultFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest result file read; its classes take a few times its size.
inline constexpr std::size_t kMaxResultBytes = std::size_t{64} << 20;

// Reads the result file at path; raises ResultFileError for a file that is
// missing, no regular file, larger than maxBytes, not JSON or not a result
// of a version read (2 and 3).
ResultClasses ReadResultFile(const std::string& path, std::size_t maxBytes = kMaxResultBytes);

// The same for bytes already read; path only names them in messages.
ResultClasses ParseResult(std::string_view bytes, const std::string& path);

// Where the file a result names lies: a relative name is taken below the
// folder of the result file, where the command line wrote it from
// (`twinscope-cli --format json . > result.json` in the project's top).
std::string ResultCopyPath(const std::string& resultPath, const std::string& name);

}  // namespace twinscope
