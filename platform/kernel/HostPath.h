// Windows-shaped paths on the Linux file system. Absolute host paths appear to the engine on
// drive Z: ("Z:\home\me\game" is "/home/me/game"); relative paths stay relative.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "/home/me/game" -> "Z:\home\me\game" (UTF-8 names become CP932).
std::string HostToWindowsPath(std::string_view hostPath);

// "Z:\home\me\game" -> "/home/me/game", "save\cfg.sav" -> "save/cfg.sav" (CP932 names
// become UTF-8). The file layer adds the case-insensitive look-up on top of this.
std::string WindowsToHostPath(std::string_view windowsPath);

}  // namespace platform
