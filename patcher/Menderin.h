// The patch installer: finds the installed game through its "App Paths" registry entry and
// replaces the game's executable and configuration archive with the copies in the "data"
// folder under the current folder, telling the user through message boxes.
#pragma once

#include "platform/kernel/Types.h"

class CMenderin {
 public:
  // Runs once, top to bottom; every path answers 0, the program's exit code.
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
