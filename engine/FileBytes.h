// Whole files in and out of memory through the system calls, with the loops
// that a signal (EINTR) or a short transfer needs, written once.
#pragma once

#include <string>
#include <string_view>

namespace twinscope {

// Reads a whole file into memory; raises LoadError naming the file and reason.
// With stopAtZeroByte, reading ends at the first zero byte, which is left out
// (a text ends there, and an endless device such as /dev/zero stays harmless).
std::string ReadFileBytes(const std::string& path, bool stopAtZeroByte = false);
// The same into bytes, whose room is used again: reading many files through
// one buffer touches no fresh memory for each.
void ReadFileBytesInto(const std::string& path, std::string& bytes, bool stopAtZeroByte = false);

// Reads what the open descriptor fd has, at most buffer's size, again after
// an interrupted read: the bytes read, in buffer; empty at the end of the
// input or after an error.
std::string_view ReadSomeBytes(int fd, std::string& buffer);

// Writes all of bytes to the open descriptor fd, again after an interrupted
// or short write. Returns 0, or the errno of the write that failed.
int WriteAllBytes(int fd, std::string_view bytes);

}  // namespace twinscope
