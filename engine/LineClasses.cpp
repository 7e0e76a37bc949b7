// Line classes: equal comparable texts get equal class numbers, numbered in
// byte order of the texts.

#include <algorithm>
#include <numeric>

#include "DupDetector.h"
#include "Text.h"

namespace twinscope {

int CompareTranText(const StringList& list, int index1, int index2, int textStart) {
    return CompareBytes(CopyFromView(list.Get(index1), textStart),
                        CopyFromView(list.Get(index2), textStart));
}

bool DupDetector::SameTranText(std::string_view text1, std::string_view text2) const {
    return CopyFromView(text1, TextStart) == CopyFromView(text2, TextStart);
}

void DupDetector::BuildLineClasses() {
    const auto& entries = TranList.Entries();
    const std::size_t n = entries.size();
    std::vector<std::string_view> texts;
    texts.reserve(n);
    for (const auto& e : entries)
        texts.push_back(CopyFromView(e.text, TextStart));

    // Sorting positions instead of a tagged copy of TranList spares copying
    // every line. It gives the same classes: equal texts end up side by side
    // whatever order the sort leaves among them, and a block's number only
    // counts the distinct smaller texts. string_view compares bytes as
    // unsigned values, the order CompareTranText uses.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&texts](int a, int b) {
        return texts[static_cast<std::size_t>(a)] < texts[static_cast<std::size_t>(b)];
    });

    std::vector<int> classes(n, 0);
    int running = 0;
    for (std::size_t p = 1; p < n; ++p) {
        const auto here = static_cast<std::size_t>(order[p]);
        const auto prev = static_cast<std::size_t>(order[p - 1]);
        if (texts[here] != texts[prev])
            ++running;
        classes[here] = running;
    }
    LineClass = std::move(classes);
}

}  // namespace twinscope
