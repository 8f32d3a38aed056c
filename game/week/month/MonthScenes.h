// The month's inner scenes as the main game screen's factory makes them: each screen wrapped to
// play inside the talk scene (the report, the happening and the food sending show the message
// window, the letter hides it), and the week's opening event on its own.
#pragma once

#include <memory>
#include <span>

#include "game/week/scene/GameScene.h"

std::unique_ptr<CGameScene> MakeReportScene();
std::unique_ptr<CGameScene> MakeHappeningScene();
std::unique_ptr<CGameScene> MakeHappeningEventScene();
std::unique_ptr<CGameScene> MakeLetterScene();
std::unique_ptr<CGameScene> MakeFoodScene();

// The inner scene types these fill.
struct MonthSceneRow {
  int type;
  const char* name;
  std::unique_ptr<CGameScene> (*make)();
};
std::span<const MonthSceneRow> MonthSceneRows();
