#include "engine/StringList.h"

#include <algorithm>
#include <numeric>

#include "engine/Errors.h"
#include "engine/FileBytes.h"
#include "engine/LineCutter.h"

namespace twinscope {

StringList::StringList(std::initializer_list<std::string> texts) {
    for (const auto& t : texts)
        Append(t);
}

void StringList::CheckIndex(int i) const {
    if (i < 0 || i >= Count()) {
        throw IndexError("List index out of bounds (" + std::to_string(i) + "): the list has " +
                         std::to_string(Count()) + " entries");
    }
}

const std::string& StringList::Get(int i) const {
    CheckIndex(i);
    return entries_[static_cast<std::size_t>(i)].text;
}

void StringList::Put(int i, std::string text) {
    CheckIndex(i);
    entries_[static_cast<std::size_t>(i)].text = std::move(text);
}

void StringList::Prepend(int i, std::string_view prefix) {
    CheckIndex(i);
    entries_[static_cast<std::size_t>(i)].text.insert(0, prefix);
}

int StringList::GetTag(int i) const {
    CheckIndex(i);
    return entries_[static_cast<std::size_t>(i)].tag;
}

void StringList::PutTag(int i, int tag) {
    CheckIndex(i);
    entries_[static_cast<std::size_t>(i)].tag = tag;
}

void StringList::Append(std::string text, int tag) {
    entries_.push_back({std::move(text), tag});
}

void StringList::InsertFront(std::string text, int tag) {
    entries_.insert(entries_.begin(), Entry{std::move(text), tag});
}

void StringList::Delete(int i) {
    CheckIndex(i);
    entries_.erase(entries_.begin() + i);
}

void StringList::AppendAll(const StringList& other) {
    entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
}

void StringList::DeleteIf(const std::function<bool(const Entry&)>& pred) {
    std::erase_if(entries_, pred);
}

void StringList::Sort(const Comparison& compare) {
    // Sort a permutation (the comparison works on positions of this list),
    // then move the entries into their new order. std::stable_sort rather
    // than std::sort: the comparison comes from the caller, and std::sort
    // reads past the range when it is not a strict weak ordering (a
    // comparison that answers "less" for equal entries, for instance).
    std::vector<int> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    for (int i : order)
        sorted.push_back(std::move(entries_[static_cast<std::size_t>(i)]));
    entries_ = std::move(sorted);
}

void StringList::LoadFromBytes(std::string_view bytes) {
    entries_.clear();
    const std::string_view text = LineBytes(bytes);
    // LF and CR LF files need no regrowth of the entry vector.
    entries_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    ForEachLineOfText(text, [this](std::string_view line) {
        entries_.push_back({std::string(line), 0});
    });
}

void StringList::LoadFromFile(const std::string& path) {
    LoadFromBytes(ReadFileBytes(path, /*stopAtZeroByte=*/true));
}

std::string StringList::Text() const {
    std::size_t size = 0;
    for (const auto& e : entries_)
        size += e.text.size() + 2;
    std::string r;
    r.reserve(size);
    for (const auto& e : entries_) {
        r += e.text;
        r += "\r\n";
    }
    return r;
}

}  // namespace twinscope
