// The patch installer: finds the installed game through its "App Paths" registry entry and
// replaces the game's executable and configuration archive with the copies in the "data"
// folder under the current folder, telling the user through message boxes.
#pragma once

#include "platform/kernel/Types.h"

class CMenderin {
 public:
  // The program's exit codes: a run that reports a failure must not look like a success to
  // whoever started it.
  static constexpr int kDoneStatus = 0;    // both files replaced
  static constexpr int kFailedStatus = 1;  // the game not found, or the patch not installed

  // Runs once, top to bottom, and answers one of the exit codes above.
  int Run();

 private:
  // Buffer size of every path, terminator included.
  static constexpr DWORD kPathSize = 264;

  // Fills the three paths from the registry; false when the key or a value is missing, or a
  // path does not fit.
  bool FindInstallation();

  char m_ExecutablePath[kPathSize] = {};
  char m_FolderPath[kPathSize] = {};
  char m_ArchivePath[kPathSize] = {};
};
