// Pictures and effects: the background at key 100, characters at three places, free pictures
// and strips at any key, their placement and key-frame texts, the noise overlay, the quake and
// the transition that brings a prepared stage on screen. Everything goes through the talk
// scene's layer operations, so the stage is kept for saving and its pictures count as seen.
#include <array>
#include <cstdint>

#include "engine/effects/RuleImage.h"
#include "engine/effects/ScreenTransition.h"
#include "engine/graphics/GraphicsHandle.h"
#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/commands/StageCommand.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/GameHelpers.h"

namespace {

constexpr int kBackgroundKey = 100;
constexpr int kNoiseKey = 10000;
// The character keys of the centre, left and right places, and the placement each stands at.
constexpr std::array<int, 3> kPlaceKeys = {200, 400, 300};
constexpr std::array<int, 3> kPlacePlacements = {1, 2, 3};
// The time-of-day backdrop's pictures, morning, evening and night: a background naming one
// becomes the backdrop of that time.
constexpr std::array<const char*, 3> kBackdropPictures = {"bg\\bg13m.bmp", "bg\\bg13e.bmp", "bg\\bg13n.bmp"};
// Effect 0 shows or hides at once; 1 to 37 are the numbered effects.
constexpr int kLastEffect = 37;
// The screen quake's shake modes.
constexpr int kLastQuakeMode = 8;
constexpr int kFullAlpha = 256;

// Left edge, centred, left of centre, right of centre; the last three stand on the bottom edge.
struct Placement {
  int centred;  // 0: x is dx alone
  int shiftX;
};
constexpr std::array<Placement, 4> kPlacements = {{{0, 0}, {1, 0}, {1, -170}, {1, 170}}};

bool IsValidKey(int key) { return CTalkCgManager::IsValidKey(key); }
bool IsValidEffect(int effect) { return effect >= 0 && effect <= kLastEffect; }

// Placements outside the table place nothing. Offsets near the ends of an int wrap round as the
// scripts' 32-bit sums always did, rather than overflow.
void PlaceLayer(CTalkScene& scene, int key, int placement, int dx, int dy) {
  if (placement < 0 || placement >= static_cast<int>(kPlacements.size())) return;
  const Placement& p = kPlacements[static_cast<size_t>(placement)];
  const SIZE size = scene.GetLayerSize(key);
  if (p.centred == 0) {
    scene.SetLayerPosition(key, dx, dy);
    return;
  }
  const int64_t x = int64_t{800 - size.cx} / 2 + dx + p.shiftX;
  const int64_t y = int64_t{dy} + 600 - size.cy;
  scene.SetLayerPosition(key, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

D3DCOLOR OpaqueColour(int32_t red, int32_t green, int32_t blue) {
  return 0xFF000000u | (static_cast<uint32_t>(red) & 0xFFu) << 16 | (static_cast<uint32_t>(green) & 0xFFu) << 8 |
         (static_cast<uint32_t>(blue) & 0xFFu);
}

// 9: the prepared stage comes on screen through a transition, optionally by a rule picture.
int Transition(CTalkScene& scene, const CAdvCommand& c) {
  const int id = c.args[0];
  if (FindScreenTransition(id) == nullptr) return SkipStageCommand(c, "トランジション番号", id);
  CGraphicsHandle* graphics = scene.GetGame()->GetGraphics();
  if (!c.sargs[0].empty() && graphics != nullptr && graphics->IsDirect3D()) {
    TransitionRuleImage.Load(c.sargs[0].c_str(), 800, 600);
    TransitionRuleImage.SetLevel(c.args[2]);
  }
  scene.StartTransition(id, ScriptFrames(c.args[1]));
  return kAdvDoneWait;
}

void ShowBackground(CTalkScene& scene) {
  scene.SetLayerPosition(kBackgroundKey, 0, 0);
  scene.SetLayerAlpha(kBackgroundKey, kFullAlpha);
  scene.ShowLayerNow(kBackgroundKey);
}

// 10: a background, where the time-of-day pictures become the backdrop.
int Background(CTalkScene& scene, const CAdvCommand& c) {
  int backdrop = -1;
  for (size_t type = 0; type < kBackdropPictures.size(); ++type)
    if (StringEquals(c.sargs[0], kBackdropPictures[type])) backdrop = static_cast<int>(type);
  if (backdrop >= 0)
    scene.SetBackdropLayer(kBackgroundKey, backdrop);
  else
    scene.LoadLayerImage(kBackgroundKey, c.sargs[0]);
  ShowBackground(scene);
  return kAdvDoneGoOn;
}

// 11: a background picture as it is.
int BackgroundImage(CTalkScene& scene, const CAdvCommand& c) {
  scene.LoadLayerImage(kBackgroundKey, c.sargs[0]);
  ShowBackground(scene);
  return kAdvDoneGoOn;
}

// 12: a background of one colour.
int BackgroundColour(CTalkScene& scene, const CAdvCommand& c) {
  scene.RemoveLayer(kBackgroundKey);
  scene.SetColorLayer(kBackgroundKey, OpaqueColour(c.args[0], c.args[1], c.args[2]));
  return kAdvDoneGoOn;
}

bool IsValidPlace(int place) { return place >= 0 && place < static_cast<int>(kPlaceKeys.size()); }

// 13: a character at the centre, left or right place.
int Character(CTalkScene& scene, const CAdvCommand& c) {
  const int place = c.args[0];
  if (!IsValidPlace(place)) return SkipStageCommand(c, "立ち位置", place);
  const int key = kPlaceKeys[static_cast<size_t>(place)];
  scene.LoadLayerImage(key, c.sargs[0]);
  PlaceLayer(scene, key, kPlacePlacements[static_cast<size_t>(place)], c.args[2], c.args[3]);
  scene.SetLayerAlpha(key, kFullAlpha);
  scene.ShowLayerNow(key);
  return kAdvDoneGoOn;
}

// 14: the character of a place goes.
int RemoveCharacter(CTalkScene& scene, const CAdvCommand& c) {
  const int place = c.args[0];
  if (!IsValidPlace(place)) return SkipStageCommand(c, "立ち位置", place);
  scene.RemoveLayer(kPlaceKeys[static_cast<size_t>(place)]);
  return kAdvDoneGoOn;
}

// 15's and 16's arguments by name; the frame-strip ones only 16 reads.
struct FreeLayerArgs {
  int32_t placement, dx, dy;
  int32_t key, mode, showEffect, showTime;
  int32_t frameCount, frameWait, crossFade;

  static FreeLayerArgs Of(const CAdvCommand& c) {
    const auto& a = c.args;
    return {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]};
  }
};

// 15 and 16: a picture or a strip at a key, with the next transition (mode 0) or now through its
// show effect (mode 1), placed.
template <bool Strip>
int FreeLayer(CTalkScene& scene, const CAdvCommand& c) {
  const FreeLayerArgs args = FreeLayerArgs::Of(c);
  const int key = args.key;
  if (!IsValidKey(key)) return SkipStageCommand(c, "レイヤー番号", key);
  if (args.mode == 1 && !IsValidEffect(args.showEffect)) return SkipStageCommand(c, "エフェクト番号", args.showEffect);
  const std::string& file = c.sargs[0];
  if (args.mode == 0) {
    if (Strip)
      scene.SetAnimeLayer(key, file, args.frameCount, args.frameWait, args.crossFade != 0);
    else
      scene.LoadLayerImage(key, file);
    scene.ShowLayerNow(key);
  } else if (args.mode == 1) {
    if (Strip)
      scene.SetAnimeLayerNow(key, file, args.frameCount, args.frameWait, args.crossFade != 0);
    else
      scene.LoadLayerImageNow(key, file);
    scene.SetLayerShowEffect(key, args.showEffect, ScriptFrames(args.showTime));
    scene.ShowLayer(key);
  }
  PlaceLayer(scene, key, args.placement, args.dx, args.dy);
  scene.SetLayerAlpha(key, kFullAlpha);
  return kAdvDoneGoOn;
}

// 17: a key goes with the next transition (mode 0) or now through its hide effect (mode 1).
int RemoveFreeLayer(CTalkScene& scene, const CAdvCommand& c) {
  const int key = c.args[0], mode = c.args[1], effect = c.args[2];
  if (!IsValidKey(key)) return SkipStageCommand(c, "レイヤー番号", key);
  if (mode == 1 && !IsValidEffect(effect)) return SkipStageCommand(c, "エフェクト番号", effect);
  if (mode == 0) {
    scene.RemoveLayer(key);
  } else if (mode == 1) {
    scene.SetLayerHideEffect(key, effect, ScriptFrames(c.args[3]));
    scene.HideLayer(key);
  }
  return kAdvDoneGoOn;
}

// 18's arguments by name: four parts, each with its own switch; a centre "in the middle" is
// the middle of the key's picture in place of the centre given.
struct LayerPropertiesArgs {
  int32_t key;
  int32_t positionOn, placement, dx, dy;
  int32_t scaleOn, scaleX, scaleY, scaleCentreX, scaleCentreY, scaleCentreXMiddle, scaleCentreYMiddle;
  int32_t rotationOn, angle, rotationCentreX, rotationCentreY, rotationCentreXMiddle, rotationCentreYMiddle;
  int32_t alphaOn, alpha;

  static LayerPropertiesArgs Of(const CAdvCommand& c) {
    const auto& a = c.args;
    return {a[3],
            a[16], a[0], a[1], a[2],
            a[17], a[4], a[5], a[6], a[7], a[8], a[9],
            a[18], a[10], a[11], a[12], a[13], a[14],
            a[19], a[15]};
  }
};

// 18: position, scale (in thousandths), rotation and alpha of a key, each by its own switch.
int LayerProperties(CTalkScene& scene, const CAdvCommand& c) {
  const LayerPropertiesArgs args = LayerPropertiesArgs::Of(c);
  const int key = args.key;
  if (!IsValidKey(key)) return SkipStageCommand(c, "レイヤー番号", key);
  const SIZE size = scene.GetLayerSize(key);
  if (args.positionOn != 0) PlaceLayer(scene, key, args.placement, args.dx, args.dy);
  if (args.scaleOn != 0)
    scene.SetLayerScale(key, static_cast<float>(args.scaleX * 0.001), static_cast<float>(args.scaleY * 0.001),
                        args.scaleCentreXMiddle != 0 ? size.cx / 2 : args.scaleCentreX,
                        args.scaleCentreYMiddle != 0 ? size.cy / 2 : args.scaleCentreY);
  if (args.rotationOn != 0)
    scene.SetLayerRotation(key, args.angle, args.rotationCentreXMiddle != 0 ? size.cx / 2 : args.rotationCentreX,
                           args.rotationCentreYMiddle != 0 ? size.cy / 2 : args.rotationCentreY);
  if (args.alphaOn != 0) scene.SetLayerAlpha(key, args.alpha);
  return kAdvDoneGoOn;
}

// 19: a key-frame text for a key, started.
int KeyAnimation(CTalkScene& scene, const CAdvCommand& c) {
  const int key = c.args[0];
  if (!IsValidKey(key)) return SkipStageCommand(c, "レイヤー番号", key);
  scene.SetKeyText(key, c.sargs[0]);
  scene.StartKeyAnimation(key, c.args[1] != 0);
  return kAdvDoneGoOn;
}

// 20: the key-frame text of a key stops.
int StopKeyAnimation(CTalkScene& scene, const CAdvCommand& c) {
  const int key = c.args[0];
  if (!IsValidKey(key)) return SkipStageCommand(c, "レイヤー番号", key);
  scene.StopKeyAnimation(key);
  return kAdvDoneGoOn;
}

// 21: every character goes.
int RemoveCharacters(CTalkScene& scene, const CAdvCommand&) {
  for (int key : kPlaceKeys) scene.RemoveLayer(key);
  return kAdvDoneGoOn;
}

// 22: every picture goes; black behind.
int ClearStage(CTalkScene& scene, const CAdvCommand&) {
  scene.ClearLayers();
  return kAdvDoneGoOn;
}

// 51 and 52: the noise overlay on and off.
int NoiseOn(CTalkScene& scene, const CAdvCommand&) {
  scene.SetNoiseLayer(kNoiseKey);
  return kAdvDoneGoOn;
}

int NoiseOff(CTalkScene& scene, const CAdvCommand&) {
  scene.RemoveLayer(kNoiseKey);
  return kAdvDoneGoOn;
}

// 53: the screen shakes (the stronger modes not while skipping; the scene sees to that).
int Quake(CTalkScene& scene, const CAdvCommand& c) {
  const int mode = c.args[0];
  if (mode < 0 || mode > kLastQuakeMode) return SkipStageCommand(c, "揺れの種類", mode);
  scene.StartQuake(mode);
  return kAdvDoneGoOn;
}

// 54: the shaking ends with its cycle.
int StopQuake(CTalkScene& scene, const CAdvCommand&) {
  scene.StopQuake(true);
  return kAdvDoneGoOn;
}

}  // namespace

std::span<const AdvTranslatorRow> PictureCommandRows() {
  static const AdvTranslatorRow kRows[] = {
      StageRow<Transition>(AdvCommandId::kTransition),
      StageRow<Background>(AdvCommandId::kBackground),
      StageRow<BackgroundImage>(AdvCommandId::kBackgroundPicture),
      StageRow<BackgroundColour>(AdvCommandId::kBackgroundColour),
      StageRow<Character>(AdvCommandId::kCharacter),
      StageRow<RemoveCharacter>(AdvCommandId::kRemoveCharacter),
      StageRow<FreeLayer<false>>(AdvCommandId::kPicture),
      StageRow<FreeLayer<true>>(AdvCommandId::kFrameStrip),
      StageRow<RemoveFreeLayer>(AdvCommandId::kRemoveLayer),
      StageRow<LayerProperties>(AdvCommandId::kLayerProperties),
      StageRow<KeyAnimation>(AdvCommandId::kStartKeyFrames),
      StageRow<StopKeyAnimation>(AdvCommandId::kStopKeyFrames),
      StageRow<RemoveCharacters>(AdvCommandId::kRemoveCharacters),
      StageRow<ClearStage>(AdvCommandId::kRemoveEveryPicture),
      StageRow<NoiseOn>(AdvCommandId::kNoiseOn),
      StageRow<NoiseOff>(AdvCommandId::kNoiseOff),
      StageRow<Quake>(AdvCommandId::kStartQuake),
      StageRow<StopQuake>(AdvCommandId::kStopQuake),
  };
  return kRows;
}
