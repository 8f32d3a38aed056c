// One whole-file copy in two halves, so that several files can be replaced together: each new
// copy is first written whole beside its target, and only once every copy is there do they take
// their targets' places, each old file kept aside until the caller knows all of them are in
// place and can still put the others back if one of them fails. Paths are Windows-shaped (drive
// Z: and relative paths, see HostPath.h).
#pragma once

#include <string>

#include "platform/kernel/Types.h"

namespace platform {

class CStagedCopy {
 public:
  CStagedCopy() = default;
  // Removes what is left of the copy: the staged file that never took its place, or the old
  // file kept aside once the new one has.
  ~CStagedCopy();
  CStagedCopy(const CStagedCopy&) = delete;
  CStagedCopy& operator=(const CStagedCopy&) = delete;

  // Writes existingPath whole into a new file beside newPath (a name of its own, made where
  // nothing was, never through a link) and forces it to the disc. Only a regular file is copied,
  // and a pipe in its place never blocks. A target that is a folder or stays read-only is
  // refused, as on Windows. The copy will keep a replaced target's permissions (an installed
  // program stays executable); a new one takes the source's. FALSE and the last error, with
  // nothing left beside the target.
  BOOL Stage(LPCSTR existingPath, LPCSTR newPath);

  // Renames the staged copy over its target and syncs the folder. What was there stays under
  // a name of its own beside it, and the target's name never goes missing meanwhile (where the
  // file system has links). A link in the target's place is replaced itself, never written
  // through. FALSE and the last error, with the target as it was.
  BOOL Replace();

  // Undoes Replace: the old file back in the target's place, or the new one removed where
  // nothing was there before. FALSE and the last error when it cannot be.
  BOOL PutBack();

 private:
  std::string m_Target;  // host paths
  std::string m_Staged;
  std::string m_Aside;
  bool m_Replaced = false;
};

// Removes what copies to newPath that were killed midway left beside it: staged copies and old
// files kept aside. Only while no other copy to that target can be running (under the caller's
// lock).
BOOL RemoveStaleCopies(LPCSTR newPath);

}  // namespace platform
