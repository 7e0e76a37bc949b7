/*
 * Copies the caller's rule lists, splits the block rules into paired markers and indexes the
 * result, so a finished set no longer needs the lists passed in.
 */
#include "engine/CommentRules.h"

#include "engine/DupDetector.h"
#include "engine/internal/CommentRuleIndex.h"

namespace twinscope {

namespace {

std::optional<StringList> CopyOf(const StringList* list) {
    if (list == nullptr)
        return std::nullopt;
    return *list;
}

}  // namespace

// An empty appended or whole-line list stays present with no entries, whereas an empty block list
// becomes absent.
CommentRules::CommentRules(const StringList* blockRules, const StringList* appendedRules,
                           const StringList* wholeLineRules)
    : appended_(CopyOf(appendedRules)), wholeLine_(CopyOf(wholeLineRules)) {
    if (blockRules != nullptr && blockRules->Count() > 0) {
        StringList starts;
        StringList ends;
        // A list whose rules all fall apart must look exactly like no list,
        // so that stripping never searches for markers that do not exist.
        if (DupDetector::ParseBlockRules(*blockRules, starts, ends) > 0) {
            blockStarts_ = std::move(starts);
            blockEnds_ = std::move(ends);
        }
    }
    // Must come last: the accessors read the members filled above, so an earlier build would miss
    // the block starts.
    index_ = std::make_unique<const CommentRuleIndex>(
        BuildCommentRuleIndex(BlockStarts(), AppendedMarkers(), WholeLineMarkers()));
}

// Defined here because deleting the index needs its complete type, which the header only
// forward-declares.
CommentRules::~CommentRules() = default;

std::shared_ptr<const CommentRules> CommentRules::Make(const StringList* blockRules,
                                                       const StringList* appendedRules,
                                                       const StringList* wholeLineRules) {
    return std::make_shared<const CommentRules>(blockRules, appendedRules, wholeLineRules);
}

const std::shared_ptr<const CommentRules>& CommentRules::None() {
    // Built on the first call, and only once even when several threads arrive together.
    static const std::shared_ptr<const CommentRules> none = Make(nullptr, nullptr, nullptr);
    return none;
}

}  // namespace twinscope
