/*
 * Gives equal texts one small integer id and counts the holds on it. Acquire adds a hold, making
 * the class if the text is new; Release drops one and, at the last, forgets the text and keeps the
 * id for reuse. So an id names its text only while it is held.
 */
#include "engine/LineClassTable.h"

#include <cstdint>
#include <random>
#include <string>

#include "engine/Errors.h"
#include "engine/internal/LineClasses.h"

namespace twinscope {

namespace {

// Mixed with a seed of the process, so that texts made to share a bucket of
// one run share none of another.
const std::uint64_t kSeed = std::random_device{}() * 0x9E3779B97F4A7C15ULL + 1;

// Each step can be undone, so different inputs never give the same 64-bit result.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

}  // namespace

std::size_t LineClassTable::Hash::operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(Mix(StandardTextHash(text) ^ kSeed));
}

int LineClassTable::Acquire(std::string_view text) {
    if (const auto found = ids_.find(text); found != ids_.end()) {
        ++holds_[static_cast<std::size_t>(found->second)];
        return found->second;
    }
    int id = 0;
    // Freed ids go first, the latest freed before others, so the vectors grow only when every id
    // is held.
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<int>(holds_.size());
        holds_.push_back(0);
        texts_.push_back(nullptr);
    }
    const auto [at, added] = ids_.emplace(std::string(text), id);
    holds_[static_cast<std::size_t>(id)] = 1;
    // Points at the map's own key, so the text is stored once and Release can find the entry from
    // the id.
    texts_[static_cast<std::size_t>(id)] = &at->first;
    return id;
}

void LineClassTable::Release(int id) {
    const auto k = static_cast<std::size_t>(id);
    // A freed id has 0 holds, so releasing it once too often raises IndexError until Acquire gives
    // it out again.
    if (id < 0 || k >= holds_.size() || holds_[k] == 0)
        throw IndexError("no line class " + std::to_string(id) + " is held");
    if (--holds_[k] > 0)
        return;
    ids_.erase(*texts_[k]);
    texts_[k] = nullptr;
    free_.push_back(id);
}

void LineClassTable::Clear() {
    ids_.clear();
    texts_.clear();
    holds_.clear();
    free_.clear();
}

}  // namespace twinscope
