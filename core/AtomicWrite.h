// Writing a whole file so that readers see either the old content or the new
// one, never a mix, and so that a hostile folder cannot redirect the write.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace twinscope {

// Receives bytes in order; a piece is valid only during the call.
using ByteSink = std::function<void(std::string_view)>;

// Writes bytes to path. What happens depends on what path names:
//
// - A regular file, or a name that does not exist yet, is replaced
//   atomically: the bytes go to an unnamed file in the same folder, which
//   gets its name (by a rename over the old file) only when it is complete
//   and flushed to disk, and the folder is flushed after the rename. A write
//   that fails, or a process killed by any signal during the write, leaves
//   the old file as it was and no temporary file behind. (On file systems
//   without unnamed files a hidden temporary file is used, removed on every
//   failure the process survives and when SIGHUP, SIGINT, SIGQUIT or SIGTERM
//   ends it: core/SignalCleanup.h.)
// - A replaced file keeps its permission bits, except setuid and setgid when
//   the new file's owner or group differs from the old one's. A file with
//   other hard links is refused, since replacing it would split it off.
// - A character device (a terminal, /dev/null) or a named pipe is written in
//   place: opened for writing, never created, truncated or replaced; so is a
//   pipe of this process reached through /dev/fd/N or a shell's >(command).
//   A pipe that no process reads is an error rather than a wait, and one
//   whose reader has gone an error rather than SIGPIPE. Block devices and
//   sockets are refused.
// - Symbolic links are followed and the file they end at is written; the
//   links stay. A dangling link gets its file created where it points. A
//   link in a folder that everybody may write to and that has the sticky bit
//   (/tmp) is followed only when it belongs to the writing user or to the
//   folder's owner, the rule of the kernel's protected_symlinks setting,
//   applied whether or not the kernel has it switched on.
//
// Raises WriteError ("Cannot write PATH: reason"; the reason holds no ": ").
void WriteFileAtomically(const std::string& path, std::string_view bytes);
// The same with the bytes that produce hands to its sink, in order. Whatever
// produce raises ends the write as a failed one would and is passed on.
void WriteFileAtomically(const std::string& path,
                         const std::function<void(const ByteSink&)>& produce);

}  // namespace twinscope
