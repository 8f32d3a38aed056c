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

// Game data made on Windows mixes letter cases: every component of a host path that does not
// exist as spelled is replaced by the one entry of its folder that equals it ignoring ASCII
// case. Components after the first one that matches nothing are kept as given.
std::string MatchHostPathCase(std::string_view hostPath);

// Host path of an existing file or folder named by a Windows path: the write overlay first
// (while the data folder is not writable), then the case-insensitive match.
std::string ResolveHostPathForRead(std::string_view windowsPath);

// Host path to create, change or remove: inside the write overlay when the data folder (the
// current folder) is not writable, else the case-insensitive match. Parent folders that exist
// in the data folder are made in the overlay so that writing below them works as it would there.
std::string ResolveHostPathForWrite(std::string_view windowsPath);

// $XDG_DATA_HOME/velmora (or ~/.local/share/velmora, the home folder from the password database
// when HOME is unset): what the game writes when its folder is read-only. "" without a home.
std::string OverlayFolder();

// Where a path lies in the overlay (case-matched), "" while the overlay is not in use or the
// path is outside the data folder. Makes nothing.
std::string OverlayHostPath(std::string_view windowsPath);

// Makes the missing folders of a host path; only the ones made here get the private mode 0700.
void MakeHostFolders(const std::string& path);

// Whether writes go to the overlay now.
bool IsOverlayActive();

namespace testing {
// -1 asks the file system (default); 0 or 1 force the answer (tests run as root, for whom
// every folder is writable).
void ForceDataFolderWritable(int writable);
}  // namespace testing

}  // namespace platform
