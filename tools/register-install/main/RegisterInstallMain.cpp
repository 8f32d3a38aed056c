// Run by the install step: velmora-register-install <installed program>.
#include <cstdio>
#include <filesystem>

#include "platform/registry/RegistryStore.h"
#include "tools/register-install/InstallRegistration.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-register-install <installed program>\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::path program = std::filesystem::absolute(argv[1], error).lexically_normal();
  if (error) {
    std::fprintf(stderr, "velmora-register-install: %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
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
