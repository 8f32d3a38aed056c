// The build's one-way order, checked on the sources: every `#include "..."` of the tree must name
// a file of its own area or of an area below it that its library links, and the backends'
// headers appear only in the areas that wrap them. The table below is that order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Area {
  const char* root;                 // folder, relative to the source tree
  std::vector<const char*> links;   // areas directly below it that its library links
  std::vector<const char*> testLinks = {};  // further areas only its tests use
};

// Lowest first. Areas inside another area's folder (engine/foundation/app) are matched by the
// longest root.
const std::vector<Area> kAreas = {
    {"tests/support", {}},
    {"platform/text", {}},
    {"platform/kernel", {"platform/text"}},
    {"platform/registry", {"platform/kernel"}},
    {"platform/shell", {"platform/kernel"}},
    {"platform/window", {"platform/kernel"}},
    {"platform/gdi", {"platform/window"}},
    {"platform/ddraw", {"platform/window", "platform/gdi"}},
    {"platform/d3d8", {"platform/window"}},
    {"platform/dsound", {"platform/window"}},
    {"platform/dshow", {"platform/window"}},
    {"engine/foundation",
     {"platform/registry", "platform/shell", "platform/window"},
     {"tools/sample-data"}},
    {"engine/foundation/app", {"engine/foundation"}, {"platform/d3d8"}},
    {"engine/graphics/picture", {"engine/foundation", "platform/gdi"}},
    {"engine/software",
     {"engine/foundation/app", "engine/graphics/picture", "platform/gdi", "platform/ddraw"}},
    {"engine/graphics", {"engine/software", "platform/d3d8"}, {"tools/sample-data"}},
    {"engine/effects", {"engine/graphics"}},
    {"engine/foundation/scene", {"engine/effects"}},
    {"engine/sound", {"engine/foundation/app", "platform/dsound", "platform/dshow"}, {"tools/sample-data"}},
    {"engine/software_effects", {"engine/software"}},
    {"game/shell/data", {"engine/foundation"}},
    {"game/shell/ui", {"game/shell/data", "engine/effects"}},
    {"game/shell",
     {"game/shell/ui", "game/shell/data", "engine/foundation/scene", "engine/sound", "engine/software_effects"},
     {"tools/sample-data"}},
    {"game/scenario/script", {"game/shell"}, {"tools/sample-data"}},
    {"game/scenario", {"game/scenario/script", "game/shell"}},
    {"game/week", {"game/scenario"}},
    {"game/screens/developer", {"game/shell"}},
    {"game/screens", {"game/week", "game/screens/developer"}, {"tools/sample-data"}},
    // The game program: the shell's entry with every screen registered.
    {"game/shell/main", {"game/screens"}},
    {"patcher", {"platform/registry", "platform/window"}},
    {"tools/register-install", {"platform/registry"}},
    {"tools/sample-data", {"engine/foundation"}, {"engine/graphics/picture"}},
};

// Backend headers and the only areas allowed to include them.
const std::vector<std::pair<std::string, std::vector<std::string>>> kBackends = {
    {"SDL", {"platform/window", "platform/dsound", "bench"}},
    {"ft2build.h", {"platform/gdi", "bench"}},
    {"freetype", {"platform/gdi", "bench"}},
    {"fontconfig", {"platform/gdi"}},
    {"iconv.h", {"platform/text"}},
    {"libav", {"platform/dshow"}},
    {"libsw", {"platform/dshow"}},
    {"vorbis/vorbisenc.h", {"tools/sample-data"}},
    {"vorbis", {"engine/sound", "bench", "fuzz"}},
    {"pixman", {"bench"}},
};

bool Under(const std::string& path, const std::string& root) {
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

const Area* AreaOf(const std::string& path) {
  const Area* best = nullptr;
  for (const Area& area : kAreas)
    if (Under(path, area.root) && (best == nullptr || std::string(area.root).size() > std::string(best->root).size()))
      best = &area;
  return best;
}

const Area* Find(const std::string& root) {
  for (const Area& area : kAreas)
    if (root == area.root) return &area;
  return nullptr;
}

// Everything an area may include: itself and the closure of what it links.
std::set<std::string> Reach(const Area& area, bool test) {
  std::set<std::string> reach;
  std::vector<std::string> todo = {area.root};
  if (test) {
    todo.push_back("tests/support");
    for (const char* extra : area.testLinks) todo.push_back(extra);
  }
  while (!todo.empty()) {
    std::string next = todo.back();
    todo.pop_back();
    if (!reach.insert(next).second) continue;
    const Area* found = Find(next);
    if (found != nullptr)
      for (const char* link : found->links) todo.push_back(link);
  }
  return reach;
}

struct Include {
  std::string name;
  bool quoted;
};

std::vector<Include> IncludesOf(const fs::path& file) {
  std::vector<Include> includes;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
    size_t open = line.find_first_of("\"<", at + 8);
    if (open == std::string::npos) continue;
    char close = line[open] == '"' ? '"' : '>';
    size_t end = line.find(close, open + 1);
    if (end == std::string::npos) continue;
    includes.push_back({line.substr(open + 1, end - open - 1), close == '"'});
  }
  return includes;
}

std::vector<std::string> SourcesOfTree() {
  const fs::path root = VELMORA_SOURCE_DIR;
  std::vector<std::string> files;
  for (const char* top : {"platform", "engine", "game", "patcher", "tools", "tests", "bench", "fuzz"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension().string();
      if (ext == ".cpp" || ext == ".h") files.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool IsTestFile(const std::string& path) { return path.find("/tests/") != std::string::npos; }

TEST(Layering, EveryIncludeNamesItsOwnAreaOrOneItLinksBelowIt) {
  std::vector<std::string> faults;
  for (const std::string& file : SourcesOfTree()) {
    const Area* area = AreaOf(file);
    // Benchmarks, fuzzers and the tree-wide tests link what each of them uses.
    if (area == nullptr) continue;
    std::set<std::string> reach = Reach(*area, IsTestFile(file));
    for (const Include& include : IncludesOf(fs::path(VELMORA_SOURCE_DIR) / file)) {
      if (!include.quoted) continue;
      const Area* target = AreaOf(include.name);
      if (target == nullptr) {
        faults.push_back(file + " includes \"" + include.name + "\" from no known area");
      } else if (!reach.count(target->root)) {
        faults.push_back(file + " (" + area->root + ") includes \"" + include.name + "\" (" + target->root + ")");
      }
    }
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST(Layering, BackendHeadersStayInTheAreasThatWrapThem) {
  std::vector<std::string> faults;
  for (const std::string& file : SourcesOfTree()) {
    for (const Include& include : IncludesOf(fs::path(VELMORA_SOURCE_DIR) / file)) {
      if (include.quoted) continue;
      for (const auto& [prefix, owners] : kBackends) {
        if (include.name.compare(0, prefix.size(), prefix) != 0) continue;
        bool allowed = std::any_of(owners.begin(), owners.end(),
                                   [&](const std::string& owner) { return Under(file, owner); });
        if (!allowed) faults.push_back(file + " includes <" + include.name + ">");
        break;
      }
    }
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST(Layering, TheTableIsOneWay) {
  // An area may link only areas listed before it, so the table itself has no cycle.
  for (size_t i = 0; i < kAreas.size(); ++i) {
    for (const char* link : kAreas[i].links) {
      auto below = std::find_if(kAreas.begin(), kAreas.begin() + static_cast<long>(i),
                                [&](const Area& area) { return std::string(area.root) == link; });
      EXPECT_NE(below, kAreas.begin() + static_cast<long>(i)) << kAreas[i].root << " links " << link;
    }
  }
}

}  // namespace
