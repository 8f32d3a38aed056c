#include "platform/kernel/PathComponents.h"

#include "platform/text/Cp932.h"

namespace platform {

namespace {

// Calls found(at) for every separator, as SplitPathComponents splits at them.
template <class F>
void ForEachSeparator(std::string_view path, PathSyntax syntax, F found) {
  const bool windows = syntax == PathSyntax::kWindows;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (windows && IsShiftJisLeadByte(static_cast<unsigned char>(c))) {
      ++i;  // the trail byte, whatever it is
      continue;
    }
    if (c == '/' || (windows && c == '\\')) found(i);
  }
}

}  // namespace

std::vector<PathComponent> SplitPathComponents(std::string_view path, PathSyntax syntax) {
  // Counted first: every file name the program asks for is split a few times over, and one
  // allocation a split is what keeps that cheap.
  size_t count = 1;
  ForEachSeparator(path, syntax, [&count](size_t) { ++count; });
  std::vector<PathComponent> parts;
  parts.reserve(count);
  size_t start = 0;
  ForEachSeparator(path, syntax, [&](size_t end) {
    parts.push_back({path.substr(start, end - start), true});
    start = end + 1;
  });
  if (start < path.size()) parts.push_back({path.substr(start), false});
  return parts;
}

std::vector<std::string_view> FoldPathComponents(std::string_view path, PathSyntax syntax) {
  const std::vector<PathComponent> parts = SplitPathComponents(path, syntax);
  std::vector<std::string_view> folded;
  folded.reserve(parts.size());
  for (const PathComponent& part : parts) {
    if (part.name == "..") {
      if (!folded.empty()) folded.pop_back();
    } else if (!part.name.empty() && part.name != ".") {
      folded.push_back(part.name);
    }
  }
  return folded;
}

bool EndsWithPathSeparator(std::string_view path, PathSyntax syntax) {
  bool separated = false;
  ForEachSeparator(path, syntax, [&](size_t end) { separated = end + 1 == path.size(); });
  return separated;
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
