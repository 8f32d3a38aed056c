#include "game/screens/options/OptionsScreens.h"

#include "game/screens/options/ConfigScene.h"
#include "game/screens/options/HelpScene.h"

namespace {

// Both are called over the screen that opens them and pop back to it.
const OuterSceneRow kOptionsRows[] = {
    {OuterSceneType::kConfig, "options", MakeOuterScene<CConfigScene>, kFade15},
    {OuterSceneType::kHelp, "help", MakeOuterScene<CHelpScene>, kFade15},
};

}  // namespace

std::span<const OuterSceneRow> OptionsScreenRows() { return kOptionsRows; }
