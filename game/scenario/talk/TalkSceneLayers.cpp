// The talk scene's picture operations: each is recorded in the script state beside the call to
// the layer manager, so a save can rebuild the stage and a thumbnail can draw it; pictures count
// as seen in the gallery, transitions bring the ambient loops, and the settings' effects switch
// turns effects into immediate changes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/scenario/layers/TalkCgAnime.h"
#include "game/scenario/layers/TalkCgBackdrop.h"
#include "game/scenario/layers/TalkCgFill.h"
#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/layers/TalkCgNoise.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/GameHelpers.h"
#include "game/shell/data/PlayDataKeys.h"

namespace {

// Show, hide, key animation and transitions ask this one switch. The Now variants and
// StartTransitionAlways do not.
bool EffectsOn(CConfigData* config) { return config->m_Effects != 0; }

}  // namespace

// The record made here is the same as in LoadLayerImageNow, and only the manager call differs. A
// save therefore does not tell which of the two put the picture there.
void CTalkScene::LoadLayerImage(int key, const std::string& file) {
  m_Game->MarkCgSeen(file);
  m_State.RecordImageLayer(key, file);
  m_CgManager->SetImageLayer(file, key);
}

void CTalkScene::SetAnimeLayer(int key, const std::string& file, int frameCount, int frameWait, bool crossFade) {
  m_Game->MarkCgSeen(file);
  m_State.RecordAnimeLayer(key, file, frameCount, frameWait, crossFade);
  m_CgManager->SetAnimeLayer(file, key, frameCount, frameWait, crossFade);
}

void CTalkScene::SetColorLayer(int key, D3DCOLOR colour) {
  m_State.RecordColorLayer(key, colour);
  // The size is not recorded with the colour. DrawLayersSmall passes the same 800 by 600 again, so
  // the two places have to agree.
  m_CgManager->SetColorLayer(800, 600, colour, key);
}

void CTalkScene::SetNoiseLayer(int key) {
  m_State.RecordNoiseLayer(key);
  m_CgManager->SetNoiseLayer(key);
}

void CTalkScene::SetBackdropLayer(int key, int type) {
  // All three pictures count as seen, whichever type is asked for.
  for (const char* picture : {"bg\\bg13m.bmp", "bg\\bg13e.bmp", "bg\\bg13n.bmp"}) m_Game->MarkCgSeen(picture);
  m_State.RecordBackdropLayer(key, type);
  m_CgManager->SetBackdropLayer(type, key);
}

void CTalkScene::LoadLayerImageNow(int key, const std::string& file) {
  m_Game->MarkCgSeen(file);
  m_State.RecordImageLayer(key, file);
  m_CgManager->SetImageLayerNow(file, key);
}

void CTalkScene::SetAnimeLayerNow(int key, const std::string& file, int frameCount, int frameWait, bool crossFade) {
  m_Game->MarkCgSeen(file);
  m_State.RecordAnimeLayer(key, file, frameCount, frameWait, crossFade);
  m_CgManager->SetAnimeLayerNow(file, key, frameCount, frameWait, crossFade);
}

void CTalkScene::SetColorLayerNow(int key, D3DCOLOR colour) {
  m_State.RecordColorLayer(key, colour);
  m_CgManager->SetColorLayerNow(800, 600, colour, key);
}

void CTalkScene::SetNoiseLayerNow(int key) {
  m_State.RecordNoiseLayer(key);
  m_CgManager->SetNoiseLayerNow(key);
}

void CTalkScene::SetBackdropLayerNow(int key, int type) {
  m_State.RecordBackdropLayer(key, type);
  m_CgManager->SetBackdropLayerNow(type, key);
}

// The record goes together with the layer. If it stayed, DrawLayersSmall would still draw a layer
// that is no longer on the stage.
void CTalkScene::RemoveLayer(int key) {
  m_State.RemoveLayerRecord(key);
  m_CgManager->RemoveLayer(key);
}

// Leaves a black layer rather than an empty stage. It must be set after the clearing, which would
// otherwise remove it, and going through SetColorLayer puts it in the record too.
void CTalkScene::ClearLayers() {
  m_State.ClearLayers();
  m_CgManager->RemoveAllLayers();
  SetColorLayer(kBlackKey, kBlack);
}

void CTalkScene::ClearLayersNow() {
  m_State.ClearLayers();
  m_CgManager->RemoveAllLayersNow();
  SetColorLayerNow(kBlackKey, kBlack);
}

void CTalkScene::SetLayerPosition(int key, int x, int y) {
  // The current and the final value are set together, here and in the setters below.
  // StopKeyAnimation copies final over current and the thumbnail draws the final values, so an old
  // final value would put the layer back in its former place. A key without a record skips this
  // step, but the manager is still called.
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) record->position = record->finalPosition = SavePoint{x, y};
  m_CgManager->SetLayerPosition(key, x, y);
}

void CTalkScene::SetLayerRotation(int key, int angle, int centreX, int centreY) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) {
    record->rotationAngle = record->finalRotationAngle = angle;
    record->rotationCentre = record->finalRotationCentre = SavePoint{centreX, centreY};
  }
  m_CgManager->SetLayerRotation(key, angle, centreX, centreY);
}

void CTalkScene::SetLayerScale(int key, float scaleX, float scaleY, int centreX, int centreY) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) {
    record->scaleX = record->finalScaleX = scaleX;
    record->scaleY = record->finalScaleY = scaleY;
    record->scaleCentre = record->finalScaleCentre = SavePoint{centreX, centreY};
  }
  m_CgManager->SetLayerScale(key, scaleX, scaleY, centreX, centreY);
}

void CTalkScene::SetLayerAlpha(int key, int alpha) {
  // Alpha runs on a scale where 256 is the starting value used by SetKeyText.
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) record->alpha = record->finalAlpha = alpha;
  m_CgManager->SetLayerAlpha(key, alpha);
}

SIZE CTalkScene::GetLayerSize(int key) { return m_CgManager->GetLayerSize(key); }

// Only stores how the layer is to appear. The layer's shown state is left to ShowLayer and
// ShowLayerNow.
void CTalkScene::SetLayerShowEffect(int key, int effect, int frames) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) {
    record->showEffect = effect;
    record->showFrames = frames;
  }
  m_CgManager->SetLayerShowEffect(key, effect, frames);
}

void CTalkScene::SetLayerHideEffect(int key, int effect, int frames) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) {
    record->hideEffect = effect;
    record->hideFrames = frames;
  }
  m_CgManager->SetLayerHideEffect(key, effect, frames);
}

void CTalkScene::ShowLayer(int key) {
  // Recorded as shown whether or not the effect plays, so a save made with effects off matches one
  // made with them on.
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) record->shown = 1;
  if (EffectsOn(_Config()))
    m_CgManager->ShowLayer(key);
  else
    m_CgManager->ShowLayerNow(key);
}

// Skips the effect whatever the settings say, while ShowLayer does so only when effects are off.
void CTalkScene::ShowLayerNow(int key) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) record->shown = 1;
  m_CgManager->ShowLayerNow(key);
}

void CTalkScene::HideLayer(int key) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) record->shown = 0;
  if (EffectsOn(_Config()))
    m_CgManager->HideLayer(key);
  else
    m_CgManager->HideLayerNow(key);
}

void CTalkScene::HideLayerNow(int key) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) record->shown = 0;
  m_CgManager->HideLayerNow(key);
}

// Gives a layer its key animation text without starting it. The text is parsed here for the values
// the animation ends on, which go into the record's final fields, while the current fields keep
// the layer as it is now.
void CTalkScene::SetKeyText(int key, const std::string& text) {
  POINT position{}, scaleCentre{}, rotationCentre{};
  // These are the values of an unchanged picture: full alpha, no turn and a scale of 1.
  int alpha = 256, angle = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  m_CgManager->ParseLayerKeyText(key, text, &position, &alpha, &scaleX, &scaleY, &scaleCentre, &angle, &rotationCentre);
  m_CgManager->SetLayerKeyText(key, text);
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) {
    // The new text has not been started, so a stop at this point must not jump to its end.
    record->keysSet = 0;
    record->keyText = text;
    record->finalPosition = SavePoint{position.x, position.y};
    record->finalAlpha = alpha;
    record->finalScaleX = scaleX;
    record->finalScaleY = scaleY;
    record->finalScaleCentre = SavePoint{scaleCentre.x, scaleCentre.y};
    record->finalRotationAngle = angle;
    record->finalRotationCentre = SavePoint{rotationCentre.x, rotationCentre.y};
  }
}

// Marks the record as running before the manager starts the keys, because StopKeyAnimation moves
// the record to its end values only when keysSet is nonzero.
void CTalkScene::StartKeyAnimation(int key, bool loop) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) {
    record->keysSet = 1;
    record->keysLoop = loop ? 1 : 0;
  }
  m_CgManager->StartLayerKeys(key, loop);
  // With effects off the animation is started and ended at once, so the record takes the end
  // values. A layer recorded at x 0 whose text ends at x 100 is then recorded at 100 without the
  // movement. This also ends a looping animation.
  if (!EffectsOn(_Config())) StopKeyAnimation(key);
}

void CTalkScene::StopKeyAnimation(int key) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) {
    // Only an animation that was started moves the record to its end. Text that was merely set
    // leaves the current values alone, and a second stop copies nothing.
    if (record->keysSet != 0) {
      record->position = record->finalPosition;
      record->alpha = record->finalAlpha;
      record->scaleX = record->finalScaleX;
      record->scaleY = record->finalScaleY;
      record->scaleCentre = record->finalScaleCentre;
      record->rotationAngle = record->finalRotationAngle;
      record->rotationCentre = record->finalRotationCentre;
    }
    record->keysSet = 0;
    record->keysLoop = 0;
  }
  m_CgManager->StopLayerKeys(key);
}

// With keysSet at 0, a later StopKeyAnimation leaves the record's current values as they are.
void CTalkScene::ClearKeyText(int key) {
  if (TalkCgLayerRecord* record = m_State.FindLayerRecord(key)) {
    record->keysSet = 0;
    record->keyText.clear();
  }
  m_CgManager->ClearLayerKeys(key);
}

bool CTalkScene::IsLayerKeyPlaying(int key) { return m_CgManager->IsLayerKeyPlaying(key); }

void CTalkScene::StartQuake(int mode) {
  // These three modes are dropped while skipping. The return comes before the record is written,
  // so a save does not bring back a quake that was never started.
  if ((mode == 4 || mode == 5 || mode == 8) && IsSkipping()) return;
  m_State.quakeActive = 1;
  m_State.quakeMode = mode;
  m_CgManager->StartQuake(mode);
}

// The record is cleared at once, whatever atCycleEnd asks of the manager, so a save made right
// after this call holds no quake.
void CTalkScene::StopQuake(bool atCycleEnd) {
  m_State.quakeActive = 0;
  m_State.quakeMode = 0;
  m_CgManager->StopQuake(atCycleEnd);
}

bool CTalkScene::IsQuakeRunning() { return m_CgManager->IsQuakeRunning(); }

namespace {

// A script may ask for hours of frames: the fade time is worked out wide.
int FramesToMs(int frames) {
  // As many frames as kFramesPerSecond give 1000 ms. In 32 bits the product would overflow early:
  // 3,000,000 frames times 1000 is 3,000,000,000, above the limit of 2,147,483,647. The result is
  // clamped before it is narrowed, so a huge count gives the longest fade instead of a negative
  // one.
  const int64_t ms = int64_t{frames} * 1000 / CTalkScene::kFramesPerSecond;
  return static_cast<int>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
}

}  // namespace

// The ambient loops follow the layers as recorded so far, so a script has to set the new picture
// before it starts the transition. The loops fade over the requested frames even when the picture
// changes at once.
void CTalkScene::StartTransition(int transitionId, int frames) {
  PlayAmbientLoops(FramesToMs(frames));
  if (IsSkipping() || !EffectsOn(_Config()))
    m_CgManager->StartTransition(0, 0);
  else
    m_CgManager->StartTransition(transitionId, frames);
}

// Keeps the requested transition even while skipping or with effects off.
void CTalkScene::StartTransitionAlways(int transitionId, int frames) {
  PlayAmbientLoops(FramesToMs(frames));
  m_CgManager->StartTransition(transitionId, frames);
}

void CTalkScene::ApplyLayerChanges() { m_CgManager->FinishTransition(); }

bool CTalkScene::HasPendingLayerChanges() { return m_CgManager->IsTransitionRunning(); }

namespace {

// A sound tied to one or two game parameters: it may start when at least one of them is nonzero.
// The channel belongs to sound group 1, and loud and quiet are the volumes for the two kinds of
// place found by PlayAmbientLoops.
struct AmbientLoop {
  int channel;
  ParamKey firstParam;
  std::optional<ParamKey> secondParam;
  const char* file;
  int loud, quiet;
};
constexpr AmbientLoop kAmbientLoops[] = {
    {13, pkey::kHouseFlag37, std::nullopt, "se\\se_220.ogg", 15, 10},
    {14, pkey::kHouseFlag40, std::nullopt, "se\\se_27b.ogg", 30, 20},
    {15, pkey::kHouseFlag50, pkey::kHouseFlag57, "se\\se_476.ogg", 30, 20},
};

}  // namespace

// Works from the recorded layers alone and can be called at each transition: loops already
// sounding are faded to their new volume, missing ones are started, and all of them are stopped
// when no layer shows the house.
void CTalkScene::PlayAmbientLoops(int fadeMs) {
  // The first picture of the house, inside or out, or the backdrop, sets the loops' loudness.
  int loudness = 0;  // 0 none, 1 loud, 2 quiet
  for (const auto& record : m_State.layers) {
    if (record->inUse == 0) continue;
    // The backdrop has no file to classify and always counts as loud.
    if (record->kind == 4) {
      loudness = 1;
      break;
    }
    if (record->kind == 0 || record->kind == 1) {
      // A result of 0 means the picture says nothing about the place, so the search goes on. The
      // first layer that gives an answer decides, in the order of the records and not in drawing
      // order.
      const int place = ClassifyBackgroundPlace(record->file);
      if (place != 0) {
        loudness = place;
        break;
      }
    }
  }
  for (const AmbientLoop& loop : kAmbientLoops) {
    const bool looping = _Mirror(1, loop.channel).looping != 0;
    if (loudness == 0) {
      if (looping) StopSound(1, loop.channel, fadeMs);
      continue;
    }
    const ParamKey& first = loop.firstParam;
    const std::optional<ParamKey>& second = loop.secondParam;
    // The loop on channel 15 passes when either of its two parameters is set, while the others
    // depend on a single one. When none is set, the channel is not touched.
    if (_Param(first.category, first.index) == 0 && (!second || _Param(second->category, second->index) == 0)) continue;
    const int volume = loudness == 1 ? loop.loud : loop.quiet;
    // A running loop is only faded, for example from 30 to 20 when the place changes from loud to
    // quiet. Setting the file and playing again would start the sound over.
    if (looping) {
      FadeSoundVolume(1, loop.channel, volume, fadeMs);
    } else {
      // File, volume and pan are set before PlaySound, so the fade in leads to the right volume
      // from the start.
      SetSoundFile(1, loop.channel, loop.file);
      SetSoundVolume(1, loop.channel, volume);
      SetSoundPan(1, loop.channel, 0);
      PlaySound(1, loop.channel, 0, fadeMs);
    }
  }
}

// Draws the stage in small from the records, not from the manager's live layers. Each picture is
// loaded into a temporary object that lasts only for its own drawing.
void CTalkScene::DrawLayersSmall() {
  // Pointers are sorted instead of the records, so the order in m_State.layers, which
  // PlayAmbientLoops depends on, stays as it is. The stable sort keeps layers that compare equal
  // in their recorded order.
  std::vector<const TalkCgLayerRecord*> sorted;
  for (const auto& record : m_State.layers) sorted.push_back(record.get());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TalkCgLayerRecord* a, const TalkCgLayerRecord* b) { return CScriptState::CompareLayerKeys(*a, *b); });
  const bool effects = EffectsOn(_Config());
  for (const TalkCgLayerRecord* r : sorted) {
    if (r->inUse == 0) continue;
    // With effects off a noise layer adds nothing to the picture, since the switch below has no
    // case for kind 3.
    if (r->kind == 3 && effects) {
      CTalkCgNoise noise;
      if (noise.Load()) {
        noise.SetPosition(0, 0);
        noise.SetAlpha(256);
        noise.Draw();
      }
    }
    // Colour fills and the backdrop are drawn even when they are not marked as shown. Other kinds
    // need the mark.
    if (r->shown == 0 && r->kind != 2 && r->kind != 4) continue;
    switch (r->kind) {
      case 0: {
        CTalkCgImage image;
        // A picture that fails to load leaves out this layer only, and the rest are still drawn.
        if (!image.Load(r->file)) break;
        // Pictures in this table ignore the recorded position: they are placed at 0, 0 and drawn
        // over the full screen.
        const bool overlay = CSuperimposeTable::Contains(r->file);
        image.SetPosition(overlay ? 0 : r->finalPosition.x, overlay ? 0 : r->finalPosition.y);
        // The final values are used, so a thumbnail made in the middle of a key animation shows
        // where the layer will end up, not where it is passing through.
        image.SetAlpha(r->finalAlpha);
        image.SetScale(r->finalScaleX, r->finalScaleY, r->finalScaleCentre.x, r->finalScaleCentre.y);
        image.SetRotation(r->finalRotationAngle, r->finalRotationCentre.x, r->finalRotationCentre.y);
        image.ShowNow();
        if (overlay)
          image.DrawSmallFullScreen();
        else
          image.DrawSmall();
        break;
      }
      case 1: {
        CTalkCgAnime anime;
        // The recorded frame wait is not needed here, as only a single still is drawn.
        if (!anime.LoadStrip(r->file, r->frameCount, r->crossFade != 0)) break;
        anime.SetPosition(r->finalPosition.x, r->finalPosition.y);
        anime.SetAlpha(r->finalAlpha);
        anime.SetScale(r->finalScaleX, r->finalScaleY, r->finalScaleCentre.x, r->finalScaleCentre.y);
        anime.SetRotation(r->finalRotationAngle, r->finalRotationCentre.x, r->finalRotationCentre.y);
        anime.ShowNow();
        anime.DrawSmall();
        break;
      }
      case 2: {
        CTalkCgFill fill;
        // The fill is rebuilt from its recorded colour, and nothing is drawn if that fails.
        if (fill.SetColor(800, 600, static_cast<D3DCOLOR>(r->colour))) fill.DrawSmall();
        break;
      }
      case 4: {
        CTalkCgBackdrop backdrop;
        if (backdrop.Load(r->backdropType)) backdrop.DrawSmall();
        break;
      }
      default:
        break;
    }
  }
}
