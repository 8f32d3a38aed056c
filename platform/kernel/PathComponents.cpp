#include "platform/kernel/PathComponents.h"

#include "platform/text/Cp932.h"

namespace platform {

std::vector<PathComponent> SplitPathComponents(std::string_view path, PathSyntax syntax) {
  std::vector<PathComponent> parts;
  bool windows = syntax == PathSyntax::kWindows;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (windows && IsShiftJisLeadByte(static_cast<unsigned char>(c))) {
      ++i;  // the trail byte, whatever it is
      continue;
    }
    if (c == '/' || (windows && c == '\\')) {
      parts.push_back({path.substr(start, i - start), true});
      start = i + 1;
    }
  }
  if (start < path.size()) parts.push_back({path.substr(start), false});
  return parts;
}

std::vector<std::string_view> FoldPathComponents(std::string_view path, PathSyntax syntax) {
  std::vector<std::string_view> folded;
  for (const PathComponent& part : SplitPathComponents(path, syntax)) {
    if (part.name == "..") {
      if (!folded.empty()) folded.pop_back();
    } else if (!part.name.empty() && part.name != ".") {
      folded.push_back(part.name);
    }
  }
  return folded;
}

bool EndsWithPathSeparator(std::string_view path, PathSyntax syntax) {
  std::vector<PathComponent> parts = SplitPathComponents(path, syntax);
  return !parts.empty() && parts.back().separated;
}

std::string HostFolderOf(std::string_view hostPath) {
  size_t slash = hostPath.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(slash == 0 ? hostPath.substr(0, 1) : hostPath.substr(0, slash));
}

std::string_view HostNameOf(std::string_view hostPath) {
  size_t slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

}  // namespace platform
