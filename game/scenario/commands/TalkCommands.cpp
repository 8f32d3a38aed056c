// Talk lines, voices and windows: the message window shown and hidden, a speaker's line in the
// window or in a speech balloon, and balloons hidden. Every index a command reads is checked
// first; a command that names something that does not exist is passed over with one log line.
#include <cstdint>
#include <iterator>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/TalkBalloon.h"
#include "game/scenario/window/TalkWindow.h"

namespace {

// A balloon is placed relative to the speaker's place on the stage.
constexpr int kPlacementX[] = {180, -40, 430};
constexpr int kBalloonTop = 148;
// Over the rest of the event: the balloon stays until the next one takes its place.
constexpr int kKeepHideEffect = 1;
constexpr int kKeepHideFrames = 65535;
constexpr int kRevealFrames = 10;

// A script time in milliseconds as frames of the game's rate; -1 for a negative time.
int FramesOf(int32_t ms) {
  if (ms < 0) return -1;
  return static_cast<int>(int64_t{CTalkScene::kFramesPerSecond} * ms / 1000);
}

TalkRecord LineOf(const CAdvCommand& command) {
  TalkRecord line;
  line.name = command.sargs[0];
  line.text = command.sargs[1];
  line.voice = command.sargs[2] == CTalkScene::kNoVoiceFile ? std::string() : command.sargs[2];
  line.voiceVolume = command.args[0];
  line.voicePan = command.args[1];
  return line;
}

bool CheckBalloon(CTalkScene& scene, int index, const char* method) {
  if (index >= 0 && index < CTalkScene::kBalloonCount) return true;
  DebugPrintf("%s ふきだし番号が範囲外です。<%d> スクリプト<%s>", method, index, scene.GetScriptFileName().c_str());
  return false;
}

int ShowWindow(CTalkScene& scene, const CAdvCommand&) {
  scene.ShowMessageWindow();
  return kAdvDoneGoOn;
}

int HideWindow(CTalkScene& scene, const CAdvCommand&) {
  scene.HideMessageWindow();
  return kAdvDoneGoOn;
}

int Talk(CTalkScene& scene, const CAdvCommand& command) {
  scene.ShowTalk(LineOf(command));
  return kAdvDoneWait;
}

// A balloon line's numbers past the voice's, by name (the voice's volume and pan are the line's).
struct BalloonLineArgs {
  int32_t showEffect, showTime, hideEffect, hideTime;
  int32_t reveal;  // per-character reveal on or off
  int32_t placement, x, y;
  int32_t frame, index, keep;

  static BalloonLineArgs Of(const CAdvCommand& command) {
    const auto& a = command.args;
    return {a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]};
  }
};

int BalloonTalk(CTalkScene& scene, const CAdvCommand& command) {
  const BalloonLineArgs args = BalloonLineArgs::Of(command);
  const int showFrames = FramesOf(args.showTime);
  const int hideFrames = FramesOf(args.hideTime);
  if (!CheckBalloon(scene, args.index, "CAdvBalloonTranslator::Execute()")) return kAdvDoneGoOn;
  CTalkBalloon* balloon = scene.GetTalkWindow()->GetBalloon(args.index);
  if (balloon == nullptr || !balloon->IsFrameInRange(args.frame)) {
    DebugPrintf("CAdvBalloonTranslator::Execute() ふきだしのコマ番号が範囲外です。<%d>", args.frame);
    return kAdvDoneGoOn;
  }
  if (showFrames < 0 || hideFrames < 0) {
    DebugPrintf("CAdvBalloonTranslator::Execute() ふきだしの時間が負です。<%d,%d>", args.showTime, args.hideTime);
    return kAdvDoneGoOn;
  }

  const TalkRecord line = LineOf(command);
  const CAdvCommand* next = scene.GetCommandControl()->FindById(command.nextId);
  const bool followedByBalloon = next != nullptr && next->type == AdvCommandType(AdvCommandId::kBalloonLine);
  scene.SetBalloonTextEffects(args.index, args.reveal, kRevealFrames, 0, 0);
  if (args.placement >= 0 && args.placement < static_cast<int>(std::size(kPlacementX)))
    // Offsets near the ends of an int wrap round as the scripts' 32-bit sums always did.
    scene.SetBalloonPosition(args.index, static_cast<int32_t>(int64_t{args.x} + kPlacementX[args.placement]),
                             static_cast<int32_t>(int64_t{args.y} + kBalloonTop));
  if (followedByBalloon && args.keep != 0)
    scene.SetBalloonEffects(args.index, args.showEffect, showFrames, kKeepHideEffect, kKeepHideFrames);
  else
    scene.SetBalloonEffects(args.index, args.showEffect, showFrames, args.hideEffect, hideFrames);
  scene.ShowBalloonTalk(args.index, args.frame, line, args.keep != 0);
  return kAdvDoneWait;
}

int HideOneBalloon(CTalkScene& scene, const CAdvCommand& command) {
  if (CheckBalloon(scene, command.args[0], "CAdvHideBalloonTranslator::Execute()")) scene.HideBalloon(command.args[0]);
  return kAdvDoneGoOn;
}

int HideEveryBalloon(CTalkScene& scene, const CAdvCommand&) {
  for (int i = 0; i < CTalkScene::kBalloonCount; ++i) scene.HideBalloon(i);
  return kAdvDoneGoOn;
}

// One translator class per action; outside a talk scene (the viewer's plain player) only the
// first step runs.
template <int (*Action)(CTalkScene&, const CAdvCommand&), int kResult>
class CTalkTranslator : public CAdvTranslator {
 public:
  int Execute(CAdvCommand* command) override {
    AdvTranslatorPrologue(command, GetScene());
    CTalkScene* scene = SceneAs<CTalkScene>();
    if (command == nullptr || scene == nullptr) return kResult;
    return Action(*scene, *command);
  }
};

}  // namespace

std::span<const AdvTranslatorRow> TalkCommandRows() {
  static const AdvTranslatorRow kRows[] = {
      AdvRow<CTalkTranslator<ShowWindow, kAdvDoneGoOn>>(AdvCommandId::kShowWindow),
      AdvRow<CTalkTranslator<HideWindow, kAdvDoneGoOn>>(AdvCommandId::kHideWindow),
      AdvRow<CTalkTranslator<Talk, kAdvDoneWait>>(AdvCommandId::kLine),
      AdvRow<CTalkTranslator<BalloonTalk, kAdvDoneWait>>(AdvCommandId::kBalloonLine),
      AdvRow<CTalkTranslator<HideOneBalloon, kAdvDoneGoOn>>(AdvCommandId::kHideBalloon),
      AdvRow<CTalkTranslator<HideEveryBalloon, kAdvDoneGoOn>>(AdvCommandId::kHideEveryBalloon),
  };
  return kRows;
}
