// The patch installer's entry. It has no window of its own; its command line only asks for help.
#include <string>

#include "patcher/Menderin.h"
#include "platform/registry/RegistryStore.h"
#include "tools/arguments/ToolArguments.h"

namespace {

const char kUsageHead[] = "usage: menderin\n";

std::string Usage() {
  return std::string(kUsageHead) +
         "Installs the patch in the current folder over the installed game: copies data\\Velmora.exe and\n"
         "data\\cfg.pak (relative to the current folder) over the game's program and its cfg.pak.\n"
         "The game is found through its App Paths\\Velmora.exe entry (the program and its folder), which\n"
         "the game's install step records in the registry file " + platform::RegistryStorePath() + ".\n"
         "A patch whose program is shorter than 2 bytes, or whose cfg.pak has a directory the game cannot\n"
         "walk to its end or names a block past the archive's end, is refused.\n"
         "Both files are replaced or neither; a run killed between their two renames leaves the new program\n"
         "with the old cfg.pak, and running menderin again completes the patch. It tells what it does in\n"
         "message boxes; where none can be shown, on stderr. It takes no arguments.\n"
         "Exit status: 0 when both files were replaced, 1 when the game was not found or the patch could not\n"
         "be installed, 2 for a wrong command line.\n";
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CMenderin menderin;
  return menderin.Run();
}

int main(int argc, char** argv) {
  // Answered before the registry or a file is looked at: a plea for help must not patch the game.
  int status = 0;
  if (!CheckToolArguments(argc, argv, "menderin", Usage().c_str(), &status, 0)) return status;
  return WinMain(nullptr, nullptr, nullptr, 0);
}
