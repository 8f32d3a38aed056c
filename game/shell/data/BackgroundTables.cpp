/*
 * Tells where a background picture belongs and where an overlay sits, from three text lists read
 * together at the first question. Every lookup goes through Get, which fills the one cache when it
 * is empty, so dropping the cache is enough to have the files read again.
 */
#include "game/shell/data/BackgroundTables.h"

#include <cstdlib>
#include <optional>

#include "engine/foundation/CsvReader.h"
#include "game/shell/data/GameHelpers.h"

namespace {

struct Tables {
  std::vector<std::string> houseIn, houseOut;
  std::vector<CSuperimposeTable::Row> overlays;
};

std::optional<Tables>& Cached() {
  static std::optional<Tables> tables;
  return tables;
}

std::vector<std::string> ReadNames(const char* path) {
  std::vector<std::string> names;
  CCsvReader reader;
  if (!reader.LoadFile(path)) return names;
  std::string field;
  while (reader.ReadFields(1, &field))
    if (!field.empty()) names.push_back(field);
  return names;
}

std::vector<CSuperimposeTable::Row> ReadOverlays() {
  std::vector<CSuperimposeTable::Row> rows;
  CCsvReader reader;
  if (!reader.LoadFile("cfg\\super_sc.txt")) return rows;
  std::string fields[3];
  while (reader.ReadFields(3, fields)) {
    if (!fields[0].empty())
      rows.push_back({MakePath(fields[0], "sc", "bmp"), std::atoi(fields[1].c_str()), std::atoi(fields[2].c_str())});
    // Cleared so that no field can carry over from the row before.
    for (std::string& field : fields) field.clear();
  }
  return rows;
}

const Tables& Get() {
  std::optional<Tables>& cached = Cached();
  // The cache counts as filled even when a file was missing, so its empty list is kept until a
  // reload.
  if (!cached) {
    cached.emplace();
    cached->houseIn = ReadNames("cfg\\house_in.txt");
    cached->houseOut = ReadNames("cfg\\house_out.txt");
    cached->overlays = ReadOverlays();
  }
  return *cached;
}

bool Lists(const std::vector<std::string>& list, const std::string& name) {
  // Name and entry are both completed for each folder, and a match in either one counts.
  const std::string bg = MakePath(name, "bg", "bmp"), cg = MakePath(name, "cg", "bmp");
  for (const std::string& entry : list)
    if (MakePath(entry, "bg", "bmp") == bg || MakePath(entry, "cg", "bmp") == cg) return true;
  return false;
}

}  // namespace

int ClassifyBackgroundPlace(const std::string& name) {
  const Tables& tables = Get();
  if (Lists(tables.houseIn, name)) return 2;
  if (Lists(tables.houseOut, name)) return 1;
  return 0;
}

void CSuperimposeTable::Find(const std::string& path, int* x, int* y) {
  *x = *y = kMissing;
  for (const Row& row : Get().overlays)
    if (row.path == path) {
      *x = row.x;
      *y = row.y;
      return;
    }
}

bool CSuperimposeTable::Contains(const std::string& path) {
  int x = 0, y = 0;
  Find(path, &x, &y);
  // Only both values together mean no row: one at (-9999, 0) is still found.
  return !(x == kMissing && y == kMissing);
}

// A reference taken from Get earlier is invalid after this.
void ReloadBackgroundTables() { Cached().reset(); }
