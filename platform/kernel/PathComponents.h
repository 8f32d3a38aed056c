// Paths as lists of components. One splitter serves the Windows-shaped paths the engine hands
// over (Shift-JIS: '\' and '/' both separate, and a trail byte equal to '\' never does) and
// the host's own paths (UTF-8, where only '/' separates).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class PathSyntax { kWindows, kHost };

struct PathComponent {
  std::string_view name;
  bool separated;  // a separator follows it
};

// Every component in order, the empty ones of leading or doubled separators included; a path
// that ends in a separator ends with a separated component, never with an empty one.
std::vector<PathComponent> SplitPathComponents(std::string_view path, PathSyntax syntax);

// The components a path names once empty ones and "." are gone and each ".." has taken away
// the one before it (a ".." at the top has nothing to take and goes too).
std::vector<std::string_view> FoldPathComponents(std::string_view path, PathSyntax syntax);

// Whether the path ends in a separator, as the splitter sees it.
bool EndsWithPathSeparator(std::string_view path, PathSyntax syntax);

// The folder holding a host path ("." for a bare name, "/" for one at the top) and its last
// component.
std::string HostFolderOf(std::string_view hostPath);
std::string_view HostNameOf(std::string_view hostPath);

}  // namespace platform
