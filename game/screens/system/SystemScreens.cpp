#include "game/screens/system/SystemScreens.h"

#include "game/screens/system/HeroineStatusScene.h"
#include "game/screens/system/PlayerStatusScene.h"

namespace {

// The status pages are pushed over the hub or the home screen and replace each other.
const OuterSceneRow kSystemRows[] = {
    {OuterSceneType::kPlayerStatus, "player status", MakeOuterScene<CPlayerStatusScene>, kFade15},
    {OuterSceneType::kHeroineStatus, "heroine status", MakeOuterScene<CHeroineStatusScene>, kFade15},
};

}  // namespace

std::span<const OuterSceneRow> SystemScreenRows() { return kSystemRows; }
