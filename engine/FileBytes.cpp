/*
 * Reads whole files into strings and moves bytes over open descriptors with plain system calls,
 * repeating a call that a signal cut short. ReadFileBytes hands a fresh string to
 * ReadFileBytesInto, which opens, checks and reads the file and turns a failed step or a lack of
 * memory into LoadError. ReadSomeBytes and WriteAllBytes work on a descriptor that stays the
 * caller's to close, and report a failed call by their result: an empty view or an errno.
 */
#include "engine/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/Errors.h"

namespace twinscope {

namespace {

// Closes the descriptor on every way out of the reader, a thrown LoadError included. The negative
// result of a failed open may be held too and is not closed. Copies are barred because two owners
// would close one number twice.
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
    std::string bytes;
    ReadFileBytesInto(path, bytes, stopAtZeroByte);
    return bytes;
}

void ReadFileBytesInto(const std::string& path, std::string& bytes, bool stopAtZeroByte) {
    bytes.clear();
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
    // Opening a directory for reading succeeds, so it is refused here; no call has failed, hence
    // the fixed EISDIR instead of errno.
    if (S_ISDIR(st.st_mode))
        throw fail("Cannot open", EISDIR);
    // (A regular file reads the same either way: two system calls less.)
    if (const int flags = S_ISREG(st.st_mode) ? -1 : ::fcntl(fd.get(), F_GETFL); flags >= 0) {
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }

    // Read straight into the result: one copy of the bytes, however large.
    // A regular file gets one spare byte so that the end shows without regrowth.
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    std::size_t size = 0;
    try {
        // A regular file of 100 bytes gets 101: the first read takes 100, the second finds room
        // for one more and returns 0, which ends the loop. A size of 0 is not trusted to mean
        // empty, so such a file starts with kChunk like a pipe.
        bytes.resize(S_ISREG(st.st_mode) && st.st_size > 0
                         ? static_cast<std::size_t>(st.st_size) + 1
                         : kChunk);
        for (;;) {
            // Must come before the read: asked for 0 bytes, read returns 0, which would pass for
            // the end of the file.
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
            // Taken after the resize above, which may have moved the buffer.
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
    // Cuts off the room that was never filled, or what was read from the zero byte on.
    bytes.resize(size);
}

std::string_view ReadSomeBytes(int fd, std::string& buffer) {
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // The view points into buffer, so it holds only until buffer is next changed. A buffer of
        // size 0 would always look like the end of the input.
        return n > 0 ? std::string_view(buffer.data(), static_cast<std::size_t>(n))
                     : std::string_view();
    }
}

int WriteAllBytes(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, p, left);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // After a short write only the rest is sent: of 10 bytes with 4 taken, the next call gets
        // the last 6.
        p += done;
        left -= static_cast<std::size_t>(done);
    }
    return 0;
}

}  // namespace twinscope
