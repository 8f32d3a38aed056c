// The path rules: Shift-JIS names to host names and back, the splitter, full paths and the
// letter-case fall-back, over any bytes.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/kernel/File.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/PathComponents.h"
#include "platform/text/Cp932.h"

namespace {

// No single-byte character of a name may be a separator.
void CheckName(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (platform::IsShiftJisLeadByte(static_cast<unsigned char>(name[i]))) {
      ++i;
    } else if (name[i] == '\\' || name[i] == '/') {
      abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  // Any host name reaches the engine and comes back unchanged.
  std::string cp932, back;
  if (!platform::Utf8ToCp932(bytes, &cp932) || !platform::Cp932ToUtf8(cp932, &back) || back != bytes) abort();
  // A Shift-JIS name that converts converts back to itself when it is the engine's own spelling.
  std::string utf8, again;
  if (platform::Cp932ToUtf8(bytes, &utf8) && platform::Utf8ToCp932(utf8, &again)) {
    std::string third;
    if (!platform::Cp932ToUtf8(again, &third) || third != utf8) abort();
  }

  for (const platform::PathComponent& part : platform::SplitPathComponents(bytes, platform::PathSyntax::kWindows))
    CheckName(part.name);
  for (std::string_view part : platform::FoldPathComponents(bytes, platform::PathSyntax::kWindows)) {
    CheckName(part);
    if (part.empty() || part == "." || part == "..") abort();
  }

  if (bytes.find('\0') != std::string::npos || bytes.empty()) return 0;
  char full[4096];
  DWORD n = GetFullPathNameA(bytes.c_str(), sizeof full, full, nullptr);
  if (n > 0 && n < sizeof full) {
    for (std::string_view part : platform::FoldPathComponents(std::string_view(full, n).substr(2), platform::PathSyntax::kWindows))
      if (part == "." || part == "..") abort();
    platform::MatchHostPathCase(platform::WindowsToHostPath(std::string_view(full, n)));
  }
  return 0;
}
