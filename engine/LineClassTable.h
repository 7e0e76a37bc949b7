// Class numbers for texts that come and go, as the lines of edited files
// do: equal texts (byte for byte) share one number while any line holds it,
// and a number no line holds any more is given to the next new text. The
// numbers say which lines are equal, in no order of the texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace twinscope {

class LineClassTable {
public:
    // The number of text, held once more.
    int Acquire(std::string_view text);
    // Lets go of one hold of id (a number Acquire gave and not yet let go).
    void Release(int id);
    // The text of a held number; valid while it is held.
    std::string_view Text(int id) const { return *texts_[static_cast<std::size_t>(id)]; }
    // Every number given is below Bound().
    int Bound() const { return static_cast<int>(holds_.size()); }
    std::size_t Held() const { return ids_.size(); }  // distinct texts
    void Clear();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept;
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> ids_;
    std::vector<const std::string*> texts_;  // per number: its key in ids_
    std::vector<int> holds_;                 // per number; 0: free
    std::vector<int> free_;
};

}  // namespace twinscope
