// The commands that act on the talk scene's stage and sounds: each is one function of the scene
// and the command, made into a translator that takes the first step and then finds its scene. A
// scene of another kind (the viewer's script player) gets the first step only.
//
// Every number a command takes from the script that picks something (a layer key, an effect, a
// transition, a sound channel) is checked first: a command that names none is passed over with
// one log line and the script goes on.
#pragma once

#include <cstdint>

#include "game/scenario/script/AdvTranslatorTable.h"

class CTalkScene;

using StageAction = int (*)(CTalkScene& scene, const CAdvCommand& command);

template <StageAction Action>
class CStageTranslator : public CAdvTranslator {
 public:
  int Execute(CAdvCommand* command) override {
    AdvTranslatorPrologue(command, GetScene());
    CTalkScene* scene = SceneAs<CTalkScene>();
    if (command == nullptr || scene == nullptr) return kAdvDoneGoOn;
    return Action(*scene, *command);
  }
};

template <StageAction Action>
constexpr AdvTranslatorRow StageRow(AdvCommandId id) {
  return AdvRow<CStageTranslator<Action>>(id);
}

// Script milliseconds as frames at the game's 60 frames per second; unsigned, as the scripts
// were written for.
int32_t ScriptFrames(int32_t ms);

// One log line for a command passed over because a number it names is outside its range;
// answers the result that lets the script go on.
int SkipStageCommand(const CAdvCommand& command, const char* what, int32_t value);
