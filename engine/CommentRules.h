// CommentRules: one set of comment rules (block, appended and whole-line),
// parsed and indexed once and never changed afterwards, so that every
// detector of a run, on any thread, shares it through a
// std::shared_ptr<const CommentRules>.
#pragma once

#include <memory>
#include <optional>

#include "engine/StringList.h"

namespace twinscope {

struct CommentRuleIndex;

class CommentRules {
public:
    // Any list may be absent (nullptr). The lists are copied; block rules
    // are split into start and end markers (DupDetector::ParseBlockRules),
    // and a block list none of whose rules gives two markers counts as
    // absent.
    CommentRules(const StringList* blockRules, const StringList* appendedRules,
                 const StringList* wholeLineRules);
    ~CommentRules();
    CommentRules(const CommentRules&) = delete;
    CommentRules& operator=(const CommentRules&) = delete;

    static std::shared_ptr<const CommentRules> Make(const StringList* blockRules,
                                                    const StringList* appendedRules,
                                                    const StringList* wholeLineRules);
    // The set without any rule, shared.
    static const std::shared_ptr<const CommentRules>& None();

    // Absent lists are nullptr. BlockStarts and BlockEnds are present
    // together, with the same number of entries, at least one, none empty
    // and none holding white space.
    const StringList* BlockStarts() const { return Get(blockStarts_); }
    const StringList* BlockEnds() const { return Get(blockEnds_); }
    const StringList* AppendedMarkers() const { return Get(appended_); }
    // Markers tagged with their 1-based column.
    const StringList* WholeLineMarkers() const { return Get(wholeLine_); }
    int BlockRuleCount() const { return blockStarts_ ? blockStarts_->Count() : 0; }

    // The lookup structures of the rules, built with them.
    const CommentRuleIndex& Index() const { return *index_; }

private:
    static const StringList* Get(const std::optional<StringList>& list) {
        return list ? &*list : nullptr;
    }

    std::optional<StringList> blockStarts_;
    std::optional<StringList> blockEnds_;
    std::optional<StringList> appended_;
    std::optional<StringList> wholeLine_;
    std::unique_ptr<const CommentRuleIndex> index_;
};

}  // namespace twinscope
