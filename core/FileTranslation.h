// Translation with each file's own comment rules: the rows of each file of a
// listing go through a detector of that file's rules, and the entries are
// joined into one detector, which classes them as BuildTranList would. A
// block comment (or a literal) left open at the end of a file ends there.
#pragma once

#include <memory>
#include <vector>

#include "core/Analysis.h"

namespace twinscope {

// The comment rules of settings, parsed and indexed (none for nullptr).
std::shared_ptr<const CommentRules> CommentRulesOf(const StartupSettings* settings);

// A detector with the mode and rule lists of settings (none for nullptr),
// whose rule set it builds, running its steps on up to jobs threads.
std::unique_ptr<DupDetector> DetectorFor(const StartupSettings* settings, int threshold, int jobs);

// rows: per listing row its file (empty: the listing is one part with the
// rules of file 0). A file whose rules name a lexer has its comments found
// by it (TranslateLexed; its header row is taken as it is), any other by its
// rules' markers. Appends to lexed, for each entry, what the lexer saw (set
// lexed.withShapes first for the shapes). Files are translated on up to
// jobs threads; the result is the same for any number.
std::unique_ptr<DupDetector> TranslatePerFile(const StringList& listing,
                                              const std::vector<RowOrigin>& rows, int textColumn,
                                              const std::vector<FileRules>& fileRules,
                                              int threshold, int jobs, LexedEntries& lexed);

}  // namespace twinscope
