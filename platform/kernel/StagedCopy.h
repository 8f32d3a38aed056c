// One whole-file copy in three steps, so that several files can be replaced together: each new
// copy is first written whole beside its target, with the old file kept aside under a second
// name; once every copy is there they take their targets' places one rename each, with nothing
// in between; then their folders are flushed. Until the copy is dropped the caller can put the
// old files back if one of the steps fails. A target's name never goes missing, also where the
// file system has no links (the old file is kept aside as a copy there). Paths are
// Windows-shaped (drive Z: and relative paths, see HostPath.h).
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/Types.h"

namespace platform {

class CStagedCopy {
 public:
  CStagedCopy() = default;
  // Removes what is left of the copy: the staged file that never took its place, and the old
  // file kept aside (whole in its place, or replaced and flushed, or put back before).
  ~CStagedCopy();
  CStagedCopy(const CStagedCopy&) = delete;
  CStagedCopy& operator=(const CStagedCopy&) = delete;

  // Writes existingPath whole into a new file beside newPath (a name of its own, made where
  // nothing was, never through a link) and forces it to the disc, and keeps what is at newPath
  // aside under a second name. Only a regular file is copied, and a pipe in its place never
  // blocks. A target that is a folder or stays read-only is refused, as on Windows. The copy
  // will keep a replaced target's permissions (an installed program stays executable); a new
  // one takes the source's; where the file system holds no permissions (FAT) it has what the
  // file system gives. FALSE and the last error, with nothing left beside the target.
  BOOL Stage(LPCSTR existingPath, LPCSTR newPath);

  // Renames the staged copy over its target: one rename, so the target's name is never
  // missing. A link in the target's place is replaced itself, never written through. FALSE and
  // the last error, with the target as it was.
  BOOL Replace();

  // Flushes the target's folder after Replace, so that the rename survives a crash. FALSE and
  // the last error when it cannot be; the new file is in place until PutBack.
  BOOL Flush();

  // Undoes Replace: the old file back in the target's place, or the new one removed where
  // nothing was there before. FALSE and the last error when it cannot be.
  BOOL PutBack();

 private:
  std::string m_Target;  // host paths
  std::string m_Staged;
  std::string m_Aside;
  bool m_Replaced = false;
};

// Settles what copies to newPath that were killed midway left beside it: an old file kept aside
// (also under the name earlier versions gave it) takes newPath's place again when nothing is
// there, and is removed when its replacement is; staged copies are removed. Only while no other
// copy to that target can be running (under the caller's lock). FALSE and the last error when
// the folder cannot be read or a file kept aside cannot be put back. Where the files an earlier
// version left cannot be told apart (the same modification time, as FAT's 2-second clock makes
// likely), nothing is put back or removed: FALSE, ERROR_FILE_EXISTS, and their host paths in
// undecided (when given; emptied otherwise).
BOOL RecoverStaleCopies(LPCSTR newPath, std::vector<std::string>* undecided = nullptr);

}  // namespace platform
