/*
 * Turns script times into frames and logs commands passed over for an out-of-range number.
 */
#include "game/scenario/commands/StageCommand.h"

#include "engine/foundation/DebugLog.h"
#include "game/scenario/talk/TalkScene.h"

int32_t ScriptFrames(int32_t ms) {
  const auto fps = static_cast<uint32_t>(CTalkScene::kFramesPerSecond);
  // Multiplying first keeps short times: 50 ms gives 60 * 50 / 1000 = 3 frames. Fractions drop,
  // and the unsigned product wraps.
  return static_cast<int32_t>(fps * static_cast<uint32_t>(ms) / 1000u);
}

int SkipStageCommand(const CAdvCommand& command, const char* what, int32_t value) {
  DebugPrintf("CAdvTranslator::Execute() コマンド[%d]の%sが範囲外なので読み飛ばした。<%d> id=%u", command.type, what,
              value, command.id);
  return kAdvDoneGoOn;
}
