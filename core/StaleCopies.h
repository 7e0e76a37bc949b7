// Whether the copies of classes read back from a result still stand in their
// files as they stood when the result was written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ResultFile.h"

namespace twinscope {

// Per class and copy: true for a copy whose file is missing or unreadable,
// holds fewer lines than the copy, or whose lines no longer give the class's
// fingerprint. Each file is translated again as a folder run translates it
// (its language's comment rules; the lines' shapes when the result matched
// shapes) and its copies' lines fingerprinted as the run did; a copy that
// runs on into another file is checked for its lines only. paths: where each
// of result.files lies now; a path named twice is read once. step is called
// before each path is read (done of total) and at the end (total of total);
// once cancelled says so the check gives up, and the copies not yet checked
// stay stale.
std::vector<std::vector<bool>> StaleCopies(
    const ResultClasses& result, const std::vector<std::string>& paths,
    const std::function<void(int done, int total)>& step = {},
    const std::function<bool()>& cancelled = {});

}  // namespace twinscope
