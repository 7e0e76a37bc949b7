// Token mode of a run: its files as sequences of their languages' tokens,
// and the clone classes of repeated token runs, so that a copy is found
// whatever its line breaks (re-wrapped, dense, begun in mid-line). The
// token floor (minTokens, at least 2) is the threshold; the line threshold
// plays no part.
//
// A file is read by the lexer of its comment rules (FileRules::lexer); a file
// without one (Make, YAML, Natural, --lang none) gives no tokens. The figures
// count lines: a file's line is executable when it holds a token, and
// duplicated when it holds a token of a copy.
#pragma once

#include "core/Analysis.h"
#include "engine/TokenSequence.h"

namespace twinscope {

// The token sequence of result's prepared listing, by request's rules.
TokenSequence LexTokens(const AnalysisRequest& request, AnalysisResult& result);

// The clone classes of tokens (consumed) into result: classes with places
// that carry columns, figures, and result.tranRows as the row of each token
// (a copy's firstEntry is its first token).
void FindTokenClasses(const AnalysisRequest& request, AnalysisResult& result,
                      TokenSequence&& tokens);

// Whether the sequence holds any token.
bool HasTokens(const TokenSequence& tokens);

}  // namespace twinscope
