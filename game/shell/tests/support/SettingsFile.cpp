#include "game/shell/tests/support/SettingsFile.h"

#include <unistd.h>

#include <cstdlib>

#include "game/shell/data/ConfigData.h"

namespace gametest {

bool WriteScreenModeSettings(const std::string& folder, int mode) {
  // The settings are saved relative to the current folder, as the program saves them.
  char* previous = get_current_dir_name();
  if (previous == nullptr || chdir(folder.c_str()) != 0) {
    std::free(previous);
    return false;
  }
  bool saved;
  {
    CConfigData config;
    config.SetAutoSave(false);
    config.m_ScreenMode = mode;
    saved = config.Save();
  }
  const bool back = chdir(previous) == 0;
  std::free(previous);
  return saved && back;
}

}  // namespace gametest
