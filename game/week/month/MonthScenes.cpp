/*
 * Builds the month's inner scenes and lists their makers by scene type. The report, happening and
 * letter screens are each handed to a CSceneAdapter, the food sending has an adapter of its own,
 * and the opening event needs none. Each call makes a new scene, which the caller owns.
 */
#include "game/week/month/MonthScenes.h"

#include "game/week/month/FoodScreen.h"
#include "game/week/month/HappeningScreen.h"
#include "game/week/month/LetterScreen.h"
#include "game/week/month/ReportScreen.h"
#include "game/week/scene/SceneAdapter.h"

namespace {

// Static storage keeps the span from MonthSceneRows valid for the whole run.
constexpr MonthSceneRow kRows[] = {
    {5, "report", MakeReportScene},
    {6, "happening", MakeHappeningScene},
    {7, "opening event", MakeHappeningEventScene},
    {13, "letter", MakeLetterScene},
    {15, "food", MakeFoodScene},
};

}  // namespace

std::unique_ptr<CGameScene> MakeReportScene() {
  return std::make_unique<CSceneAdapter>(std::make_unique<CReportScreen>(), CSceneAdapter::Window::kShow);
}

std::unique_ptr<CGameScene> MakeHappeningScene() {
  return std::make_unique<CSceneAdapter>(std::make_unique<CHappeningScreen>(), CSceneAdapter::Window::kShow);
}

std::unique_ptr<CGameScene> MakeHappeningEventScene() { return std::make_unique<CHappeningEventScene>(); }

std::unique_ptr<CGameScene> MakeLetterScene() {
  return std::make_unique<CSceneAdapter>(std::make_unique<CLetterScreen>(), CSceneAdapter::Window::kHide);
}

std::unique_ptr<CGameScene> MakeFoodScene() { return std::make_unique<CFoodSceneAdapter>(); }

std::span<const MonthSceneRow> MonthSceneRows() { return kRows; }
