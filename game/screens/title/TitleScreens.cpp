#include "game/screens/title/TitleScreens.h"

#include "game/screens/title/BootScene.h"
#include "game/screens/title/EndScene.h"
#include "game/screens/title/LogoScene.h"
#include "game/screens/title/TitleMenuScene.h"
#include "game/screens/title/TitleScene.h"

namespace {

// Each screen's transition is the one the start-up chain enters it with; the end screen is
// entered without one.
const OuterSceneRow kTitleRows[] = {
    {OuterSceneType::kBoot, "boot", MakeOuterScene<CBootScene>, kNoTransition},
    {OuterSceneType::kLogo, "logo", MakeOuterScene<CLogoScene>, kStartupZoom},
    {OuterSceneType::kNotice, "notice", MakeOuterScene<CNoticeScene>, kStartupZoom},
    {OuterSceneType::kPause, "pause", MakeOuterScene<CPauseScene>, kStartupZoom},
    {OuterSceneType::kTitle, "title", MakeOuterScene<CTitleScene>, kFade60},
    {OuterSceneType::kTitleMenu, "title menu", MakeOuterScene<CTitleMenuScene>, kNoTransition},
    {OuterSceneType::kEnd, "end", MakeOuterScene<CEndScene>, kNoTransition},
};

}  // namespace

std::span<const OuterSceneRow> TitleScreenRows() { return kTitleRows; }
