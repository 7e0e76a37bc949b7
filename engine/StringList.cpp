#include "StringList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

#include "Errors.h"

namespace twinscope {

StringList::StringList(std::initializer_list<std::string> texts) {
    for (const auto& t : texts) Append(t);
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

int StringList::GetTag(int i) const {
    CheckIndex(i);
    return entries_[static_cast<std::size_t>(i)].tag;
}

void StringList::PutTag(int i, int tag) {
    CheckIndex(i);
    entries_[static_cast<std::size_t>(i)].tag = tag;
}

void StringList::Append(std::string text, int tag) { entries_.push_back({std::move(text), tag}); }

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

void StringList::Sort(const Comparison& compare) {
    // Sort a permutation (the comparison works on positions of this list),
    // then move the entries into their new order.
    std::vector<int> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    for (int i : order) sorted.push_back(std::move(entries_[static_cast<std::size_t>(i)]));
    entries_ = std::move(sorted);
}

void StringList::LoadFromBytes(std::string_view bytes) {
    entries_.clear();
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    while (start < n) {
        std::size_t end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        entries_.push_back({std::string(bytes.substr(start, end - start)), 0});
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

void StringList::LoadFromFile(const std::string& path) { LoadFromBytes(ReadFileBytes(path)); }

std::string StringList::Text() const {
    std::size_t size = 0;
    for (const auto& e : entries_) size += e.text.size() + 2;
    std::string r;
    r.reserve(size);
    for (const auto& e : entries_) {
        r += e.text;
        r += "\r\n";
    }
    return r;
}

std::string ReadFileBytes(const std::string& path) {
    auto fail = [&](int err) -> LoadError {
        return LoadError("Cannot open " + path + ": " + std::strerror(err));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw fail(err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw fail(EISDIR);
    }
    std::string bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw fail(err);
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

}  // namespace twinscope
