// A match list made by hand from the text of its lines, for tests of the
// list's looks: each line becomes a pair over two number fields of its own
// (its copies' first lines; the lines after them are not there).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/gui/MatchListModel.h"
#include "core/Report.h"

namespace twinscope {

inline void SetHandMadeLines(MatchListModel& model, const std::vector<std::string>& lines) {
    std::vector<std::string> fields;
    std::vector<MatchPair> pairs;
    for (const std::string& line : lines) {
        const MatchLineParts parts = ParseMatchLine(line);
        const int first = static_cast<int>(fields.size());
        fields.push_back(parts.first);
        fields.push_back(parts.second);
        pairs.push_back({parts.length, first, first + 1});
    }
    model.SetMatches(std::move(pairs), std::make_shared<const MatchLineWriter>(fields));
}

}  // namespace twinscope
