// For tests only: the path that WriteFileAtomically takes on file systems
// without unnamed files (FUSE, NFSv3, vfat, 9p), on any file system.
#pragma once

namespace twinscope {

// on: every replacement is written to a hidden temporary file, as where
// O_TMPFILE fails.
void UseHiddenTemporariesOnly(bool on);

}  // namespace twinscope
