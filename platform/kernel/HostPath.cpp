#include "platform/kernel/HostPath.h"

#include "platform/text/Cp932.h"

namespace platform {

std::string HostToWindowsPath(std::string_view hostPath) {
  std::string path = Utf8ToCp932(hostPath);
  for (char& c : path)
    if (c == '/') c = '\\';
  if (!path.empty() && path[0] == '\\') path.insert(0, "Z:");
  return path;
}

std::string WindowsToHostPath(std::string_view windowsPath) {
  std::string_view rest = windowsPath;
  bool absolute = false;
  if (rest.size() >= 2 && rest[1] == ':' && (rest[0] == 'Z' || rest[0] == 'z')) {
    rest.remove_prefix(2);
    absolute = true;
  }
  // Separators are turned after conversion: 0x5C can be a Shift-JIS trail byte.
  std::string path;
  std::string cp932(rest);
  std::string converted;
  size_t start = 0;
  for (size_t i = 0; i < cp932.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(cp932[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;  // skip the trail byte
      continue;
    }
    if (c == '\\' || c == '/') {
      converted += Cp932ToUtf8(std::string_view(cp932).substr(start, i - start));
      converted += '/';
      start = i + 1;
    }
  }
  if (start < cp932.size()) converted += Cp932ToUtf8(std::string_view(cp932).substr(start));
  path = std::move(converted);
  if (absolute && (path.empty() || path[0] != '/')) path.insert(0, "/");
  return path;
}

}  // namespace platform
