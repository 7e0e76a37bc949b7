#include "StringList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <numeric>
#include <stdexcept>

#include "Errors.h"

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
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
    }
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // LF and CR LF files need no regrowth of the entry vector.
    entries_.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    while (start < n) {
        std::size_t end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        entries_.push_back({std::string(bytes.substr(start, end - start)), 0});
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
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

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string ReadFileBytes(const std::string& path, bool stopAtZeroByte) {
    auto fail = [&](const char* what, int err) {
        return LoadError(std::string(what) + " " + path + ": " + std::strerror(err));
    };
    // O_NONBLOCK only for the open itself: opening a FIFO that has no writer
    // would otherwise wait forever. Reading is blocking again below.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        throw fail("Cannot open", errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw fail("Cannot open", errno);
    if (S_ISDIR(st.st_mode))
        throw fail("Cannot open", EISDIR);
    if (const int flags = ::fcntl(fd.get(), F_GETFL); flags >= 0) {
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }

    // Read straight into the result: one copy of the bytes, however large.
    // A regular file gets one spare byte so that the end shows without regrowth.
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    std::string bytes;
    std::size_t size = 0;
    try {
        bytes.resize(S_ISREG(st.st_mode) && st.st_size > 0
                         ? static_cast<std::size_t>(st.st_size) + 1
                         : kChunk);
        for (;;) {
            if (size == bytes.size())
                bytes.resize(bytes.size() * 2);
            const ssize_t got = ::read(fd.get(), bytes.data() + size, bytes.size() - size);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw fail("Cannot read", errno);
            }
            if (got == 0)
                break;
            const char* chunk = bytes.data() + size;
            size += static_cast<std::size_t>(got);
            if (stopAtZeroByte) {
                if (const void* zero = std::memchr(chunk, 0, static_cast<std::size_t>(got))) {
                    size = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data());
                    break;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        throw fail("Cannot read", ENOMEM);
    } catch (const std::length_error&) {
        throw fail("Cannot read", EFBIG);
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace twinscope
