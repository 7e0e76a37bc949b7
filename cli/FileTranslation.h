// Translation with each file's own comment rules: the rows of each file of a
// listing go through a detector of that file's rules, and the entries are
// joined into one detector, which classes them as BuildTranList would. A
// block comment left open at the end of a file ends there.
#pragma once

#include <memory>
#include <vector>

#include "cli/Analysis.h"

namespace twinscope::cli {

// A detector with the mode and rule lists of settings (none for nullptr).
// The lists are referred to, not copied: settings must outlive it.
std::unique_ptr<DupDetector> DetectorFor(const StartupSettings* settings, int threshold);

// rows: per listing row its file (empty: the listing is one part with the
// rules of file 0). Files are translated on up to jobs threads; the result
// is the same for any number.
std::unique_ptr<DupDetector> TranslatePerFile(const StringList& listing,
                                              const std::vector<RowOrigin>& rows, int textColumn,
                                              const std::vector<FileRules>& fileRules,
                                              int threshold, int jobs);

}  // namespace twinscope::cli
