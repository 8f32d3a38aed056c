/*
 * Holds one map from scene number to row, which Add extends and both Find and Rows read; the first
 * row given for a type stays.
 */
#include "game/shell/OuterSceneTable.h"

#include <map>

#include "engine/foundation/DebugLog.h"
#include "game/shell/HandOverScene.h"
#include "game/shell/MainGameScreen.h"

namespace {

// The name is not compared, so a row that differs only there is dropped without a log line.
bool SameRow(const OuterSceneRow& a, const OuterSceneRow& b) {
  return a.type == b.type && a.make == b.make && a.transition.id == b.transition.id &&
         a.transition.frames == b.transition.frames;
}

void AddTo(std::map<int, OuterSceneRow>& rows, std::span<const OuterSceneRow> added) {
  for (const OuterSceneRow& row : added) {
    auto [at, inserted] = rows.try_emplace(ToSceneId(row.type), row);
    if (!inserted && !SameRow(at->second, row))
      DebugPrintf("COuterSceneTable::Add() シーン種別[%d]は登録済みです", ToSceneId(row.type));
  }
}

// The shell's own screens are there from the start; the families above add theirs.
std::map<int, OuterSceneRow>& Table() {
  // Built at the first call, so the shell's rows are in place before an Add can offer others for
  // their types.
  static std::map<int, OuterSceneRow> rows = [] {
    std::map<int, OuterSceneRow> shell;
    AddTo(shell, HandOverSceneRows());
    AddTo(shell, MainGameScreenRows());
    return shell;
  }();
  return rows;
}

}  // namespace

void COuterSceneTable::Add(std::span<const OuterSceneRow> rows) { AddTo(Table(), rows); }

const OuterSceneRow* COuterSceneTable::Find(int type) {
  // Map entries do not move when others are added, so the returned pointer stays good.
  const std::map<int, OuterSceneRow>& rows = Table();
  auto at = rows.find(type);
  return at != rows.end() ? &at->second : nullptr;
}

std::vector<OuterSceneRow> COuterSceneTable::Rows() {
  std::vector<OuterSceneRow> rows;
  for (const auto& [type, row] : Table()) rows.push_back(row);
  return rows;
}
