// The build's one-way order, checked on the sources: every `#include "..."` of the tree must name
// a file of its own area or of an area below it that its library links, and the backends'
// headers appear only in the areas that wrap them. The order is the one the build declares
// (velmora_module and velmora_area in the CMake files), which CMake writes out for this test, so
// the two cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Area {
  std::string root;                   // folder, relative to the source tree
  std::vector<std::string> links;     // areas directly below it that its library links
  std::vector<std::string> testLinks; // further areas only its tests use
};

// One area a line: "<folder> links <folder>... tests <folder>...". Areas inside another area's
// folder (engine/foundation/app) are matched by the longest root.
std::vector<Area> ReadAreas() {
  std::vector<Area> areas;
  std::ifstream in(VELMORA_AREAS_FILE);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    Area area;
    std::vector<std::string>* into = nullptr;
    for (std::string word; words >> word;) {
      if (area.root.empty()) {
        area.root = word;
      } else if (word == "links") {
        into = &area.links;
      } else if (word == "tests") {
        into = &area.testLinks;
      } else if (into != nullptr) {
        into->push_back(word);
      }
    }
    if (!area.root.empty()) areas.push_back(area);
  }
  return areas;
}

const std::vector<Area>& Areas() {
  static const std::vector<Area> areas = ReadAreas();
  return areas;
}

// Backend headers and the only areas allowed to include them.
const std::vector<std::pair<std::string, std::vector<std::string>>> kBackends = {
    {"SDL", {"platform/window", "platform/dsound", "bench"}},
    {"X11/", {"platform/window"}},
    {"ft2build.h", {"platform/gdi", "bench"}},
    {"freetype", {"platform/gdi", "bench"}},
    {"fontconfig", {"platform/gdi"}},
    {"iconv.h", {"platform/text"}},
    {"libav", {"platform/dshow", "tools/sample-data", "bench"}},
    {"libsw", {"platform/dshow", "bench"}},
    {"vorbis/vorbisenc.h", {"tools/sample-data"}},
    {"vorbis", {"engine/sound", "bench", "fuzz"}},
    {"pixman", {"bench"}},
};

bool Under(const std::string& path, const std::string& root) {
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

const Area* AreaOf(const std::string& path) {
  const Area* best = nullptr;
  for (const Area& area : Areas())
    if (Under(path, area.root) && (best == nullptr || area.root.size() > best->root.size())) best = &area;
  return best;
}

const Area* Find(const std::string& root) {
  for (const Area& area : Areas())
    if (root == area.root) return &area;
  return nullptr;
}

// Everything an area may include: itself and the closure of what it links.
std::set<std::string> Reach(const Area& area, bool test) {
  std::set<std::string> reach;
  std::vector<std::string> todo = {area.root};
  if (test) {
    todo.push_back("tests/support");
    for (const std::string& extra : area.testLinks) todo.push_back(extra);
  }
  while (!todo.empty()) {
    std::string next = todo.back();
    todo.pop_back();
    if (!reach.insert(next).second) continue;
    const Area* found = Find(next);
    if (found != nullptr)
      for (const std::string& link : found->links) todo.push_back(link);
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

TEST(Layering, TheGameLoadsPicturesThroughTheGraphicsLayer) {
  // The D3DX helpers are the platform's, for the engine's graphics: the game asks engine/graphics.
  std::vector<std::string> faults;
  for (const std::string& file : SourcesOfTree()) {
    if (!Under(file, "game")) continue;
    for (const Include& include : IncludesOf(fs::path(VELMORA_SOURCE_DIR) / file))
      if (include.name == "platform/d3d8/d3dx8.h") faults.push_back(file);
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault << " includes the D3DX helpers";
}

TEST(Layering, TheBuildDeclaresEveryAreaAsAFolderOfTheTree) {
  ASSERT_GT(Areas().size(), 20u) << VELMORA_AREAS_FILE;
  std::set<std::string> roots;
  for (const Area& area : Areas()) {
    EXPECT_TRUE(fs::is_directory(fs::path(VELMORA_SOURCE_DIR) / area.root)) << area.root;
    EXPECT_TRUE(roots.insert(area.root).second) << area.root << " is declared twice";
  }
  for (const char* known : {"tests/support", "platform/kernel", "engine/foundation/app", "game/shell/data",
                            "game/shell", "game/main", "tools/sample-data"})
    EXPECT_NE(Find(known), nullptr) << known;
}

TEST(Layering, ARoomInsideAnotherAreasFolderSitsNextToIt) {
  // A folder inside an area's folder reads as a part of that area: the room there links it, or is
  // linked by it, directly. A room further up or down the order has a folder of its own.
  auto links = [](const Area& from, const Area& to) {
    return std::find(from.links.begin(), from.links.end(), to.root) != from.links.end();
  };
  for (const Area& inner : Areas()) {
    const Area* outer = nullptr;
    for (const Area& area : Areas())
      if (Under(inner.root, area.root) && (outer == nullptr || area.root.size() > outer->root.size())) outer = &area;
    if (outer != nullptr && !links(inner, *outer) && !links(*outer, inner))
      ADD_FAILURE() << inner.root << " lies inside " << outer->root << " but neither links the other";
  }
}

// Whether the file, or a header of the tree it includes, includes one of Xlib's headers.
bool ReachesXlib(const fs::path& file, std::set<std::string>& seen) {
  if (!seen.insert(file.generic_string()).second) return false;
  for (const Include& include : IncludesOf(file)) {
    if (!include.quoted) {
      if (include.name.compare(0, 4, "X11/") == 0) return true;
      continue;
    }
    const fs::path header = fs::path(VELMORA_SOURCE_DIR) / include.name;
    if (fs::is_regular_file(header) && ReachesXlib(header, seen)) return true;
  }
  return false;
}

TEST(Layering, NoFileThatIncludesXlibIsBatchedWithOthers) {
  // Xlib's headers define short macros (None, Bool, Status, Success) that break the files batched
  // after them: the build compiles every such file alone. Checked on the batches it wrote.
  if (!VELMORA_UNITY_BUILD) GTEST_SKIP() << "this build batches no files";
  // Only the platform includes Xlib; its batches lie in the Unity folders of its targets.
  const fs::path built = fs::path(VELMORA_BINARY_DIR) / "platform";
  size_t batches = 0;
  for (const auto& batch : fs::recursive_directory_iterator(built)) {
    const std::string ext = batch.path().extension().string();
    if (batch.path().parent_path().filename() != "Unity" || (ext != ".cxx" && ext != ".c")) continue;
    ++batches;
    for (const Include& include : IncludesOf(batch.path())) {
      std::set<std::string> seen;
      if (include.quoted && ReachesXlib(include.name, seen))
        ADD_FAILURE() << include.name << " includes Xlib but is batched in " << batch.path().generic_string()
                      << " (run CMake again if it took the include since)";
    }
  }
  EXPECT_GT(batches, 0u) << "no batches under " << built.generic_string();
}

TEST(Layering, TheOrderIsOneWay) {
  // No area reaches itself through what its library links (a test may link an area above its
  // own: the sample data's writer is built over the foundation that its tests check).
  enum Mark { kNew, kOpen, kDone };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::function<void(const Area&)> visit = [&](const Area& area) {
    marks[area.root] = kOpen;
    path.push_back(area.root);
    for (const std::string& link : area.links) {
      const Area* next = Find(link);
      if (next == nullptr) continue;
      if (marks[link] == kOpen) {
        std::string cycle;
        for (auto at = std::find(path.begin(), path.end(), link); at != path.end(); ++at) cycle += *at + " -> ";
        ADD_FAILURE() << "a cycle: " << cycle << link;
      } else if (marks[link] == kNew) {
        visit(*next);
      }
    }
    path.pop_back();
    marks[area.root] = kDone;
  };
  for (const Area& area : Areas())
    if (marks[area.root] == kNew) visit(area);
}

}  // namespace
