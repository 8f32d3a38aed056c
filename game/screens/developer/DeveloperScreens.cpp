/*
 * Lists the developer scenes as table rows, each joining a scene type to a name, a factory and the
 * lack of a transition. The span handed out refers to a constant array that lives for the whole
 * run, so callers may keep it.
 */
#include "game/screens/developer/DeveloperScreens.h"

#include "game/screens/developer/BalloonSampleScene.h"
#include "game/screens/developer/EffectSampleScene.h"
#include "game/screens/developer/LetterTestScene.h"
#include "game/screens/developer/TextSampleScene.h"

namespace {

const OuterSceneRow kDeveloperRows[] = {
    {OuterSceneType::kLetterTest, "letter test", MakeOuterScene<CLetterTestScene>, kNoTransition},
    {OuterSceneType::kEffectSample, "effect sample", MakeOuterScene<CEffectSampleScene>, kNoTransition},
    {OuterSceneType::kTextSample, "text sample", MakeOuterScene<CTextSampleScene>, kNoTransition},
    {OuterSceneType::kBalloonSample, "balloon sample", MakeOuterScene<CBalloonSampleScene>, kNoTransition},
};

}  // namespace

std::span<const OuterSceneRow> DeveloperScreenRows() { return kDeveloperRows; }
