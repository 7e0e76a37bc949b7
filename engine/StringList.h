// StringList: the one container of the engine, an ordered list of byte strings
// in which every entry also carries an integer tag (a column, a position, a
// header row...). Index errors raise IndexError; loading errors raise LoadError.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace twinscope {

class StringList {
public:
    struct Entry {
        std::string text;
        int tag = 0;
        bool operator==(const Entry&) const = default;
    };
    // Receives the list and two entry positions; <0, 0, >0 like strcmp.
    using Comparison = std::function<int(const StringList&, int, int)>;

    StringList() = default;
    StringList(std::initializer_list<std::string> texts);

    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }

    const std::string& Get(int i) const;
    void Put(int i, std::string text);
    // Puts prefix in front of entry i, in place where its string has room.
    void Prepend(int i, std::string_view prefix);
    int GetTag(int i) const;
    void PutTag(int i, int tag);

    void Append(std::string text, int tag = 0);
    void InsertFront(std::string text, int tag = 0);
    void Delete(int i);
    void Clear() { entries_.clear(); }
    void AppendAll(const StringList& other);
    // Deletes every entry for which pred(entry) is true, keeping the order and
    // the tags of the others; linear, unlike a Delete per entry.
    void DeleteIf(const std::function<bool(const Entry&)>& pred);
    void Reserve(int n) { entries_.reserve(static_cast<std::size_t>(n)); }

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

    const std::vector<Entry>& Entries() const { return entries_; }
    bool operator==(const StringList&) const = default;

private:
    void CheckIndex(int i) const;

    std::vector<Entry> entries_;
};

}  // namespace twinscope
