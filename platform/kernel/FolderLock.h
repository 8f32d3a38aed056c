// Turn-taking between the processes that change the files of one folder, whoever runs them:
// the lock is the folder's own (an exclusive flock on the folder itself), so it does not depend
// on a user's runtime folder or session, and nothing is created for it. The kernel drops the
// lock of a process that dies.
#pragma once

#include "platform/kernel/Types.h"

namespace platform {

class CFolderLock {
 public:
  // Takes the lock of the folder at the Windows-shaped path folder, waiting up to milliseconds
  // for whoever holds it. Held or not, see IsHeld.
  CFolderLock(LPCSTR folder, DWORD milliseconds);
  ~CFolderLock();
  CFolderLock(const CFolderLock&) = delete;
  CFolderLock& operator=(const CFolderLock&) = delete;

  // When not held, Error says why: ERROR_TIMEOUT when another held it all the while, else why
  // the folder could not be locked.
  bool IsHeld() const { return m_Fd >= 0; }
  DWORD Error() const { return m_Error; }

 private:
  int m_Fd = -1;
  DWORD m_Error = ERROR_SUCCESS;
};

}  // namespace platform
