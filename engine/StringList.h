// StringList: the one container of the engine, an ordered list of byte strings
// in which every entry also carries an integer tag (a column, a position, a
// header row...). Index errors raise IndexError; loading errors raise LoadError.
//
// Storage: the bytes of all entries sit in a few large blocks owned by the
// list, and each entry is a 12-byte slot pointing into them; tags are kept
// apart, and only once an entry has one other than 0. A listing of millions
// of lines thus costs its bytes plus 12 bytes a line, not a heap string each. A view from Get or
// Entries stays valid until that entry is changed (Put, Prepend, PrependEach) or the list is
// cleared, assigned, reloaded or destroyed; appending never moves bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineJobs.h"

namespace twinscope {

class StringList {
    // 12 bytes: the address is kept as 32-bit halves, so that the slot
    // needs no 8-byte alignment; the slots are the list's largest part
    // after its bytes.
    struct Slot {
        std::uint32_t where[sizeof(char*) / sizeof(std::uint32_t)];
        std::uint32_t size;
        static Slot Of(char* data, std::uint32_t size) {
            Slot s{};
            s.SetData(data);
            s.size = size;
            return s;
        }
        char* Data() const {
            char* data = nullptr;
            std::memcpy(&data, where, sizeof data);
            return data;
        }
        void SetData(char* data) { std::memcpy(where, &data, sizeof data); }
    };

public:
    struct Entry {
        std::string_view text;
        int tag = 0;
        bool operator==(const Entry&) const = default;
    };

    // The entries in order, as Entry values; a view of the list, valid while
    // no entry is added or removed.
    class EntryRange {
    public:
        class iterator {
        public:
            using iterator_category = std::random_access_iterator_tag;
            using value_type = Entry;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = Entry;

            iterator() = default;
            // tags: nullptr when every tag is 0.
            iterator(const Slot* first, const int* tags, difference_type at)
                : slots_(first), tags_(tags), at_(at) {}
            Entry operator*() const {
                const Slot& s = slots_[at_];
                return {{s.Data(), s.size}, tags_ != nullptr ? tags_[at_] : 0};
            }
            Entry operator[](difference_type n) const { return *(*this + n); }
            iterator& operator++() { return ++at_, *this; }
            iterator operator++(int) { return iterator(slots_, tags_, at_++); }
            iterator& operator--() { return --at_, *this; }
            iterator operator--(int) { return iterator(slots_, tags_, at_--); }
            iterator& operator+=(difference_type n) { return at_ += n, *this; }
            iterator& operator-=(difference_type n) { return at_ -= n, *this; }
            friend iterator operator+(iterator i, difference_type n) { return i += n; }
            friend iterator operator+(difference_type n, iterator i) { return i += n; }
            friend iterator operator-(iterator i, difference_type n) { return i -= n; }
            friend difference_type operator-(iterator a, iterator b) { return a.at_ - b.at_; }
            bool operator==(const iterator& o) const { return at_ == o.at_; }
            auto operator<=>(const iterator& o) const { return at_ <=> o.at_; }

        private:
            const Slot* slots_ = nullptr;
            const int* tags_ = nullptr;
            difference_type at_ = 0;
        };

        EntryRange(const Slot* begin, const int* tags, std::size_t size)
            : begin_(begin), tags_(tags), size_(size) {}
        iterator begin() const { return iterator(begin_, tags_, 0); }
        iterator end() const { return iterator(begin_, tags_, static_cast<std::ptrdiff_t>(size_)); }
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        Entry operator[](std::size_t i) const { return begin()[static_cast<std::ptrdiff_t>(i)]; }
        Entry front() const { return (*this)[0]; }
        Entry back() const { return (*this)[size_ - 1]; }

    private:
        const Slot* begin_;
        const int* tags_;
        std::size_t size_;
    };

    // Receives the list and two entry positions; <0, 0, >0 like strcmp.
    using Comparison = std::function<int(const StringList&, int, int)>;

    StringList() = default;
    StringList(std::initializer_list<std::string_view> texts);
    StringList(const StringList& other);
    StringList& operator=(const StringList& other);
    // A list moved from is left empty, owning nothing.
    StringList(StringList&& other) noexcept;
    StringList& operator=(StringList&& other) noexcept;
    ~StringList() = default;

    int Count() const { return static_cast<int>(slots_.size()); }
    bool Empty() const { return slots_.empty(); }

    std::string_view Get(int i) const;
    void Put(int i, std::string_view text);
    // Puts prefix in front of entry i.
    void Prepend(int i, std::string_view prefix);
    // Puts a prefix in front of every entry at once: prefixSize(i) bytes,
    // which write(i, out) writes to out. When every prefix fits in the room
    // kept in front of the entries (KeepRoomInFront), it is written there and
    // no byte moves; otherwise the entries move into one new block, at the
    // cost of one copy of the list's bytes. prefixSize and write run on up to
    // jobs threads for long lists, each index once for each.
    void PrependEach(const std::function<std::size_t(int)>& prefixSize,
                     const std::function<void(int, char*)>& write, int jobs = HardwareJobs());
    // From now on every entry made by this list gets bytes free bytes in
    // front of its text, for a later PrependEach to fill without a copy.
    // Only while the list is empty.
    void KeepRoomInFront(std::size_t bytes);
    // The bytes free in front of every entry: at most the room asked for,
    // less when entries from a list without it were taken over.
    std::size_t RoomInFront() const { return room_; }
    int GetTag(int i) const;
    void PutTag(int i, int tag);

    void Append(std::string_view text, int tag = 0);
    void InsertFront(std::string_view text, int tag = 0);
    void Delete(int i);
    void Clear();
    void AppendAll(const StringList& other);
    // Takes over other's entries and their storage, without copying bytes.
    void AppendAll(StringList&& other);
    // The entries of parts in order, in one list that takes over their
    // storage (no bytes copied); the slots are copied on up to jobs
    // threads. The parts are left empty.
    static StringList Joined(std::vector<StringList>& parts, int jobs = HardwareJobs());
    // Deletes every entry for which pred(entry) is true, keeping the order and
    // the tags of the others; linear, unlike a Delete per entry.
    void DeleteIf(const std::function<bool(const Entry&)>& pred);
    // Room for n entries in all. A list that has entries grows at least
    // geometrically, so that reserving before each of many appended parts
    // stays linear.
    void Reserve(int n);
    // Room for bytes more bytes of entries without another allocation.
    void ReserveBytes(std::size_t bytes);

    // Sorts with a comparison over positions; not necessarily stable. The
    // positions always refer to the order before the sort, and a comparison
    // that is not a consistent ordering gives some order, never a crash.
    void Sort(const Comparison& compare);

    // Replaces the content with the lines of a file, cut by the rule of
    // LineCutter.h: CR LF, a lone CR and a lone LF each end a line; a line end
    // at the very end adds no empty entry; a zero byte ends the text; a UTF-8
    // byte-order mark at the start is dropped.
    void LoadFromFile(const std::string& path);
    // The same cutting rules over bytes already in memory.
    void LoadFromBytes(std::string_view bytes);

    // Every entry followed by CR LF.
    std::string Text() const;

    EntryRange Entries() const {
        return {slots_.data(), tags_.empty() ? nullptr : tags_.data(), slots_.size()};
    }
    bool operator==(const StringList& other) const;

private:
    void CheckIndex(int i) const;
    // Room for size bytes that stays where it is for the list's life.
    char* Allocate(std::size_t size);
    Slot MakeSlot(std::string_view text);
    // Makes room for one more tag, so that adding it cannot fail; false when
    // no tags are kept and tag is 0, which then needs none. Tags are kept
    // from the first one other than 0 on.
    bool RoomForTag(int tag);
    std::size_t ByteCount() const;

    std::vector<Slot> slots_;
    std::vector<int> tags_;  // one per slot, or empty while every tag is 0
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // the unused end of the newest shared block
    std::size_t left_ = 0;
    std::size_t nextBlock_ = 0;
    std::size_t room_ = 0;  // free bytes in front of every entry's text
};

}  // namespace twinscope
