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

// 15 and 16: a picture or a strip at a key, with the next transition (mode 0) or now through its
// show effect (mode 1), placed.
template <bool Strip>
int FreeLayer(CTalkScene& scene, const CAdvCommand& c) {
  const int key = c.args[3], mode = c.args[4], effect = c.args[5];
  if (!IsValidKey(key)) return SkipStageCommand(c, "レイヤー番号", key);
  if (mode == 1 && !IsValidEffect(effect)) return SkipStageCommand(c, "エフェクト番号", effect);
  const std::string& file = c.sargs[0];
  if (mode == 0) {
    if (Strip)
      scene.SetAnimeLayer(key, file, c.args[7], c.args[8], c.args[9] != 0);
    else
      scene.LoadLayerImage(key, file);
    scene.ShowLayerNow(key);
  } else if (mode == 1) {
    if (Strip)
      scene.SetAnimeLayerNow(key, file, c.args[7], c.args[8], c.args[9] != 0);
    else
      scene.LoadLayerImageNow(key, file);
    scene.SetLayerShowEffect(key, effect, ScriptFrames(c.args[6]));
    scene.ShowLayer(key);
  }
  PlaceLayer(scene, key, c.args[0], c.args[1], c.args[2]);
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

// 18: position, scale, rotation and alpha of a key, each by its own switch.
int LayerProperties(CTalkScene& scene, const CAdvCommand& c) {
  const auto& a = c.args;
  const int key = a[3];
  if (!IsValidKey(key)) return SkipStageCommand(c, "レイヤー番号", key);
  const SIZE size = scene.GetLayerSize(key);
  if (a[16] != 0) PlaceLayer(scene, key, a[0], a[1], a[2]);
  if (a[17] != 0)
    scene.SetLayerScale(key, static_cast<float>(a[4] * 0.001), static_cast<float>(a[5] * 0.001),
                        a[8] != 0 ? size.cx / 2 : a[6], a[9] != 0 ? size.cy / 2 : a[7]);
  if (a[18] != 0)
    scene.SetLayerRotation(key, a[10], a[13] != 0 ? size.cx / 2 : a[11], a[14] != 0 ? size.cy / 2 : a[12]);
  if (a[19] != 0) scene.SetLayerAlpha(key, a[15]);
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

bool RegisterPictureCommands() {
  static const AdvTranslatorRow kRows[] = {
      StageRow<Transition>(9),
      StageRow<Background>(10),
      StageRow<BackgroundImage>(11),
      StageRow<BackgroundColour>(12),
      StageRow<Character>(13),
      StageRow<RemoveCharacter>(14),
      StageRow<FreeLayer<false>>(15),
      StageRow<FreeLayer<true>>(16),
      StageRow<RemoveFreeLayer>(17),
      StageRow<LayerProperties>(18),
      StageRow<KeyAnimation>(19),
      StageRow<StopKeyAnimation>(20),
      StageRow<RemoveCharacters>(21),
      StageRow<ClearStage>(22),
      StageRow<NoiseOn>(51),
      StageRow<NoiseOff>(52),
      StageRow<Quake>(53),
      StageRow<StopQuake>(54),
  };
  static const bool registered = CAdvTranslatorTable::AddRows(kRows);
  return registered;
}
