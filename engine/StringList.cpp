#include "engine/StringList.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <utility>

#include "engine/Errors.h"
#include "engine/FileBytes.h"
#include "engine/LineCutter.h"
#include "engine/internal/Parallel.h"

namespace twinscope {

namespace {

// Blocks start small, so that the many short lists (rules, file names) stay
// small, and double up to this size; a text of half a block or more gets a
// block of its own.
constexpr std::size_t kFirstBlock = 256;
constexpr std::size_t kLargestBlock = std::size_t{1} << 16;

}  // namespace

StringList::StringList(std::initializer_list<std::string_view> texts) {
    for (const auto t : texts)
        Append(t);
}

StringList::StringList(const StringList& other) {
    *this = other;
}

StringList& StringList::operator=(const StringList& other) {
    if (this == &other)
        return *this;
    // Copied into one block of exactly the bytes needed.
    StringList copy;
    copy.ReserveBytes(other.ByteCount());
    copy.slots_.reserve(other.slots_.size());
    for (const Slot& s : other.slots_)
        copy.slots_.push_back(copy.MakeSlot({s.Data(), s.size}));
    copy.tags_ = other.tags_;
    *this = std::move(copy);
    return *this;
}

StringList::StringList(StringList&& other) noexcept {
    *this = std::move(other);
}

StringList& StringList::operator=(StringList&& other) noexcept {
    if (this == &other)
        return *this;
    slots_ = std::exchange(other.slots_, {});
    tags_ = std::exchange(other.tags_, {});
    blocks_ = std::exchange(other.blocks_, {});
    free_ = std::exchange(other.free_, nullptr);
    left_ = std::exchange(other.left_, 0);
    nextBlock_ = std::exchange(other.nextBlock_, 0);
    room_ = std::exchange(other.room_, 0);
    return *this;
}

bool StringList::operator==(const StringList& other) const {
    return std::equal(Entries().begin(), Entries().end(), other.Entries().begin(),
                      other.Entries().end());
}

void StringList::CheckIndex(int i) const {
    if (i < 0 || i >= Count()) {
        throw IndexError("List index out of bounds (" + std::to_string(i) + "): the list has " +
                         std::to_string(Count()) + " entries");
    }
}

char* StringList::Allocate(std::size_t size) {
    if (size == 0)
        return nullptr;
    if (size <= left_) {
        char* at = free_;
        free_ += size;
        left_ -= size;
        return at;
    }
    nextBlock_ = nextBlock_ == 0 ? kFirstBlock : std::min(nextBlock_ * 2, kLargestBlock);
    if (size >= nextBlock_ / 2) {
        // Its own block; the shared block keeps its unused end.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        return blocks_.back().get();
    }
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(nextBlock_));
    free_ = blocks_.back().get() + size;
    left_ = nextBlock_ - size;
    return blocks_.back().get();
}

void StringList::ReserveBytes(std::size_t bytes) {
    if (bytes <= left_)
        return;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    free_ = blocks_.back().get();
    left_ = bytes;
}

StringList::Slot StringList::MakeSlot(std::string_view text) {
    if (text.size() > UINT32_MAX)
        throw Error("An entry of 4 GiB or more cannot be held");
    // Blocks never move or go away while the list holds entries, so text may
    // be a view of this very list.
    char* at = Allocate(room_ + text.size());
    if (at != nullptr)
        at += room_;
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    return Slot::Of(at, static_cast<std::uint32_t>(text.size()));
}

bool StringList::RoomForTag(int tag) {
    if (tags_.empty()) {
        if (tag == 0)
            return false;
        tags_.reserve(slots_.size() + 1);
        tags_.resize(slots_.size(), 0);
    } else if (tags_.size() == tags_.capacity()) {
        tags_.reserve(2 * tags_.size());
    }
    return true;
}

std::size_t StringList::ByteCount() const {
    std::size_t bytes = 0;
    for (const Slot& s : slots_)
        bytes += s.size;
    return bytes;
}

std::string_view StringList::Get(int i) const {
    CheckIndex(i);
    const Slot& s = slots_[static_cast<std::size_t>(i)];
    return {s.Data(), s.size};
}

void StringList::Put(int i, std::string_view text) {
    CheckIndex(i);
    Slot& s = slots_[static_cast<std::size_t>(i)];
    if (text.size() <= s.size) {
        // In place; text may overlap the old bytes.
        if (!text.empty())
            std::memmove(s.Data(), text.data(), text.size());
        s.size = static_cast<std::uint32_t>(text.size());
        return;
    }
    // A longer text goes to new room and leaves the old bytes unused until
    // the list is copied or cleared.
    s = MakeSlot(text);
}

void StringList::Prepend(int i, std::string_view prefix) {
    CheckIndex(i);
    Slot& s = slots_[static_cast<std::size_t>(i)];
    const std::size_t size = prefix.size() + s.size;
    if (size > UINT32_MAX)
        throw Error("An entry of 4 GiB or more cannot be held");
    char* at = Allocate(room_ + size);
    if (at != nullptr)
        at += room_;
    if (!prefix.empty())
        std::memcpy(at, prefix.data(), prefix.size());
    if (s.size != 0)
        std::memcpy(at + prefix.size(), s.Data(), s.size);
    s.SetData(at);
    s.size = static_cast<std::uint32_t>(size);
}

void StringList::PrependEach(const std::function<std::size_t(int)>& prefixSize,
                             const std::function<void(int, char*)>& write, int jobs) {
    // In pieces, each one's place in the new block known from the sizes of
    // the pieces before it; the slots change in place. So the only extra
    // memory while the old bytes are still held is the new block itself.
    const int count = Count();
    constexpr int kPiece = 1 << 15;
    const int pieces = (count + kPiece - 1) / kPiece;
    std::vector<std::size_t> pieceStart(static_cast<std::size_t>(pieces) + 1, 0);
    std::vector<std::size_t> pieceLongest(static_cast<std::size_t>(pieces), 0);
    std::vector<std::uint32_t> prefixes(slots_.size());
    // The sizes too are taken in pieces on the threads; an entry too large
    // raises the error of the first such piece.
    ParallelFor(pieces, jobs, [&](int piece) {
        std::size_t bytes = 0;
        std::size_t longest = 0;
        for (int i = piece * kPiece; i < std::min(count, (piece + 1) * kPiece); ++i) {
            const auto k = static_cast<std::size_t>(i);
            const std::size_t prefix = prefixSize(i);
            if (prefix + slots_[k].size > UINT32_MAX)
                throw Error("An entry of 4 GiB or more cannot be held");
            prefixes[k] = static_cast<std::uint32_t>(prefix);
            bytes += prefix + slots_[k].size;
            longest = std::max(longest, prefix);
        }
        pieceStart[static_cast<std::size_t>(piece) + 1] = bytes;
        pieceLongest[static_cast<std::size_t>(piece)] = longest;
    });
    const std::size_t longest =
        pieceLongest.empty() ? 0 : *std::max_element(pieceLongest.begin(), pieceLongest.end());
    if (room_ > 0 && longest <= room_) {
        // Each prefix goes into the room in front of its entry.
        ParallelFor(pieces, jobs, [&](int piece) {
            const int end = std::min(count, (piece + 1) * kPiece);
            for (int i = piece * kPiece; i < end; ++i) {
                Slot& s = slots_[static_cast<std::size_t>(i)];
                const std::uint32_t prefix = prefixes[static_cast<std::size_t>(i)];
                s.SetData(s.Data() - prefix);
                s.size += prefix;
                write(i, s.Data());
            }
        });
        room_ -= longest;
        return;
    }
    for (std::size_t p = 1; p < pieceStart.size(); ++p)
        pieceStart[p] += pieceStart[p - 1];
    auto block =
        std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(pieceStart.back(), 1));
    ParallelFor(pieces, jobs, [&](int piece) {
        char* at = block.get() + pieceStart[static_cast<std::size_t>(piece)];
        const int end = std::min(count, (piece + 1) * kPiece);
        for (int i = piece * kPiece; i < end; ++i) {
            Slot& s = slots_[static_cast<std::size_t>(i)];
            const std::uint32_t prefix = prefixes[static_cast<std::size_t>(i)];
            write(i, at);
            if (s.size != 0)
                std::memcpy(at + prefix, s.Data(), s.size);
            s = Slot::Of(at, prefix + s.size);
            at += s.size;
        }
    });
    blocks_.clear();
    blocks_.push_back(std::move(block));
    free_ = nullptr;
    left_ = 0;
    room_ = 0;
}

void StringList::KeepRoomInFront(std::size_t bytes) {
    if (!slots_.empty())
        throw Error("Room in front of entries is kept only from an empty list on");
    room_ = bytes;
}

int StringList::GetTag(int i) const {
    CheckIndex(i);
    return tags_.empty() ? 0 : tags_[static_cast<std::size_t>(i)];
}

void StringList::PutTag(int i, int tag) {
    CheckIndex(i);
    if (tags_.empty()) {
        if (tag == 0)
            return;
        tags_.assign(slots_.size(), 0);
    }
    tags_[static_cast<std::size_t>(i)] = tag;
}

void StringList::Append(std::string_view text, int tag) {
    const Slot slot = MakeSlot(text);
    const bool tagged = RoomForTag(tag);
    slots_.push_back(slot);
    if (tagged)
        tags_.push_back(tag);  // room made: cannot fail
}

void StringList::Reserve(int n) {
    const auto wanted = static_cast<std::size_t>(std::max(n, 0));
    if (wanted <= slots_.capacity())
        return;
    slots_.reserve(slots_.empty() ? wanted : std::max(wanted, 2 * slots_.capacity()));
}

void StringList::InsertFront(std::string_view text, int tag) {
    const Slot slot = MakeSlot(text);
    const bool tagged = RoomForTag(tag);
    slots_.insert(slots_.begin(), slot);
    if (tagged)
        tags_.insert(tags_.begin(), tag);
}

void StringList::Delete(int i) {
    CheckIndex(i);
    slots_.erase(slots_.begin() + i);
    if (!tags_.empty())
        tags_.erase(tags_.begin() + i);
}

void StringList::Clear() {
    slots_.clear();
    tags_ = {};
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
    nextBlock_ = 0;
}

void StringList::AppendAll(const StringList& other) {
    if (this == &other) {
        const StringList copy = other;
        AppendAll(copy);
        return;
    }
    ReserveBytes(other.ByteCount());
    // Not reserved to the exact size: appending part after part must keep
    // the vector's geometric growth.
    for (const Entry e : other.Entries())
        Append(e.text, e.tag);
}

void StringList::AppendAll(StringList&& other) {
    if (this == &other) {
        AppendAll(static_cast<const StringList&>(other));
        return;
    }
    if (slots_.empty() && blocks_.empty() && slots_.capacity() <= other.slots_.size()) {
        *this = std::move(other);
        return;
    }
    if (!other.slots_.empty())
        room_ = slots_.empty() ? other.room_ : std::min(room_, other.room_);
    // The tags first: should they fail, nothing has changed.
    std::vector<int> tags;
    if (!tags_.empty() || !other.tags_.empty()) {
        tags.reserve(slots_.size() + other.slots_.size());
        tags = tags_;
        tags.resize(slots_.size(), 0);
        if (other.tags_.empty())
            tags.resize(slots_.size() + other.slots_.size(), 0);
        else
            tags.insert(tags.end(), other.tags_.begin(), other.tags_.end());
    }
    slots_.insert(slots_.end(), other.slots_.begin(), other.slots_.end());
    tags_ = std::move(tags);
    for (auto& block : other.blocks_)
        blocks_.push_back(std::move(block));
    other.Clear();
}

StringList StringList::Joined(std::vector<StringList>& parts, int jobs) {
    std::vector<std::size_t> starts(parts.size() + 1, 0);
    for (std::size_t p = 0; p < parts.size(); ++p)
        starts[p + 1] = starts[p] + parts[p].slots_.size();
    StringList joined;
    joined.slots_.resize(starts.back());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (parts[p].tags_.empty())
            continue;
        joined.tags_.resize(starts.back(), 0);
        std::copy(parts[p].tags_.begin(), parts[p].tags_.end(),
                  joined.tags_.begin() + static_cast<std::ptrdiff_t>(starts[p]));
    }
    bool anyEntries = false;
    for (const StringList& part : parts) {
        if (part.slots_.empty())
            continue;
        joined.room_ = anyEntries ? std::min(joined.room_, part.room_) : part.room_;
        anyEntries = true;
    }
    // Parts of about equal numbers of slots to a task, not one part each:
    // lists of many small parts would cost a task apiece.
    constexpr std::size_t kTaskSlots = std::size_t{1} << 16;
    std::vector<std::size_t> firstPart{0};
    for (std::size_t p = 1; p < parts.size(); ++p) {
        if (starts[p] - starts[firstPart.back()] >= kTaskSlots)
            firstPart.push_back(p);
    }
    firstPart.push_back(parts.size());
    ParallelFor(static_cast<int>(firstPart.size()) - 1, jobs, [&](int task) {
        for (std::size_t p = firstPart[static_cast<std::size_t>(task)];
             p < firstPart[static_cast<std::size_t>(task) + 1]; ++p) {
            std::copy(parts[p].slots_.begin(), parts[p].slots_.end(),
                      joined.slots_.begin() + static_cast<std::ptrdiff_t>(starts[p]));
        }
    });
    for (StringList& part : parts) {
        for (auto& block : part.blocks_)
            joined.blocks_.push_back(std::move(block));
        part.Clear();
        // The parts' slots are copied: their room goes back now, not when
        // the caller lets go of the parts.
        std::vector<Slot>().swap(part.slots_);
    }
    return joined;
}

void StringList::DeleteIf(const std::function<bool(const Entry&)>& pred) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        const int tag = tags_.empty() ? 0 : tags_[k];
        if (pred(Entry{{slots_[k].Data(), slots_[k].size}, tag}))
            continue;
        slots_[kept] = slots_[k];
        if (!tags_.empty())
            tags_[kept] = tag;
        ++kept;
    }
    slots_.resize(kept);
    if (!tags_.empty())
        tags_.resize(kept);
}

void StringList::Sort(const Comparison& compare) {
    // Sort a permutation (the comparison works on positions of this list),
    // then put the slots in their new order. std::stable_sort rather than
    // std::sort: the comparison comes from the caller, and std::sort reads
    // past the range when it is not a strict weak ordering (a comparison that
    // answers "less" for equal entries, for instance).
    std::vector<int> order(slots_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Slot> sorted;
    sorted.reserve(slots_.size());
    for (int i : order)
        sorted.push_back(slots_[static_cast<std::size_t>(i)]);
    std::vector<int> sortedTags;
    sortedTags.reserve(tags_.size());
    for (std::size_t k = 0; k < tags_.size(); ++k)
        sortedTags.push_back(tags_[static_cast<std::size_t>(order[k])]);
    slots_ = std::move(sorted);
    tags_ = std::move(sortedTags);
}

void StringList::LoadFromBytes(std::string_view bytes) {
    Clear();
    const std::string_view text = LineBytes(bytes);
    // LF and CR LF files need no regrowth of the slots, and the bytes fit in
    // one block.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    slots_.reserve(lines);
    ReserveBytes(text.size() + room_ * lines);
    ForEachLineOfText(text, [this](std::string_view line) { Append(line); });
}

void StringList::LoadFromFile(const std::string& path) {
    LoadFromBytes(ReadFileBytes(path, /*stopAtZeroByte=*/true));
}

std::string StringList::Text() const {
    std::string r;
    r.reserve(ByteCount() + 2 * slots_.size());
    for (const Entry e : Entries()) {
        r += e.text;
        r += "\r\n";
    }
    return r;
}

}  // namespace twinscope
