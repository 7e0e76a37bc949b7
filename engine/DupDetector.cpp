#include "engine/DupDetector.h"

#include <limits>

#include "engine/Text.h"

namespace twinscope {

namespace {

// threshold - 1 without overflow. The lowest int keeps its value, which the
// scan takes, like every threshold below 2, as a threshold of 2.
int LessOne(int threshold) {
    return threshold == std::numeric_limits<int>::min() ? threshold : threshold - 1;
}

}  // namespace

DupDetector::DupDetector(int threshold, bool naturalMode, std::shared_ptr<const CommentRules> rules)
    : ThresholdLess1(LessOne(threshold)),
      NaturalMode(naturalMode),
      rules_(rules ? std::move(rules) : CommentRules::None()) {}

void DupDetector::Reset(int threshold) {
    MatchIndicators.reset();
    LineClass.reset();
    TranList.Clear();
    LineCount = 0;
    ThresholdLess1 = LessOne(threshold);
}

int DupDetector::ParseBlockRules(const StringList& rules, StringList& starts, StringList& ends) {
    for (int i = 0; i < rules.Count(); ++i) {
        std::string t = Strip(rules.Get(i));
        if (t.empty())
            continue;

        // The first marker never takes the last byte, so "{}" splits into two
        // one-byte markers and a one-byte rule leaves no second marker.
        std::string first;
        for (std::size_t j = 0; j + 1 < t.size() && !IsWhite(static_cast<unsigned char>(t[j]));
             ++j) {
            first += t[j];
            t[j] = ' ';
        }
        t = Strip(t);

        std::string second;
        for (std::size_t j = 0; j < t.size() && !IsWhite(static_cast<unsigned char>(t[j])); ++j)
            second += t[j];

        if (!first.empty() && !second.empty()) {
            starts.Append(std::move(first));
            ends.Append(std::move(second));
        }
    }
    return ends.Count();
}

}  // namespace twinscope
