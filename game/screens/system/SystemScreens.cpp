/*
 * Supplies a static table that ties each scene type here to a name, a maker function and a fade,
 * so that a change to that type can build its screen.
 */
#include "game/screens/system/SystemScreens.h"

#include <new>

#include "game/screens/system/HeroineStatusScene.h"
#include "game/screens/system/PlayerStatusScene.h"
#include "game/screens/system/SaveLoadScene.h"

namespace {

// Each pair of flags becomes its own plain function, since a row's maker receives the game alone.
// A failed allocation returns null.
template <bool Load, bool ClearData>
CScene* MakeSaveLoadScene(CGameMain*) {
  return new (std::nothrow) CSaveLoadScene(Load, ClearData);
}

// The status pages are pushed over the hub or the home screen and replace each other.
const OuterSceneRow kSystemRows[] = {
    {OuterSceneType::kSave, "save", MakeSaveLoadScene<false, false>, kFade15},
    {OuterSceneType::kLoad, "load", MakeSaveLoadScene<true, false>, kFade15},
    {OuterSceneType::kSaveClearData, "save clear data", MakeSaveLoadScene<false, true>, kFade15},
    {OuterSceneType::kLoadClearData, "load clear data", MakeSaveLoadScene<true, true>, kFade15},
    {OuterSceneType::kPlayerStatus, "player status", MakeOuterScene<CPlayerStatusScene>, kFade15},
    {OuterSceneType::kHeroineStatus, "heroine status", MakeOuterScene<CHeroineStatusScene>, kFade15},
};

}  // namespace

std::span<const OuterSceneRow> SystemScreenRows() { return kSystemRows; }
