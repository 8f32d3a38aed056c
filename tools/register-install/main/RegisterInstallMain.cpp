// Run by the install step: velmora-register-install <installed program>.
#include <cstdio>
#include <filesystem>

#include "platform/registry/RegistryStore.h"
#include "tools/arguments/ToolArguments.h"
#include "tools/register-install/InstallRegistration.h"

namespace {

const char kUsage[] =
    "usage: velmora-register-install <installed program>\n"
    "Records the program and its folder as the installed game (App Paths\\Velmora.exe) in the\n"
    "current user's registry file, where menderin finds it. A program whose name starts with '-'\n"
    "is given as ./-NAME.\n";

}  // namespace

// Ends with 0 when the entry is recorded or help was asked for, 1 when the path or the registry
// fails, and 2 when the command line is refused.
int main(int argc, char** argv) {
  // Options are looked at before the registry file is touched: a mistyped one must not be
  // recorded as the installed program.
  int status = 0;
  if (!CheckToolArguments(argc, argv, "velmora-register-install", kUsage, &status)) return status;
  std::error_code error;
  // RecordInstallation refuses relative paths, so the name is resolved against the current folder
  // first. Normalizing is purely textual: from /opt, "./-game" becomes "/opt/-game", without
  // following links or asking whether the file exists.
  std::filesystem::path program = std::filesystem::absolute(argv[1], error).lexically_normal();
  if (error) {
    std::fprintf(stderr, "velmora-register-install: %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  // Used only in the messages below; RecordInstallation is not told where the store is.
  std::string store = platform::RegistryStorePath();
  LONG result = RecordInstallation(program.string());
  if (result != ERROR_SUCCESS) {
    std::fprintf(stderr,
                 "velmora-register-install: could not record %s in %s (error %ld)%s\n",
                 program.c_str(), store.c_str(), static_cast<long>(result),
                 result == ERROR_BADDB ? ": the registry file holds lines that are not understood; it was left as it is"
                                       : "");
    return 1;
  }
  std::printf("-- Recorded %s in %s\n", program.c_str(), store.c_str());
  return 0;
}
