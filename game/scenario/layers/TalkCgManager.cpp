/*
 * Keeps the talk scene's picture layers in one container, where the layer of a key lives under the
 * even id 2 * key and a layer on its way out under the odd id just above. A setter first clears
 * the key, then has the container make a layer of the wanted kind through the factory hook,
 * fetches it back by key and loads its content. The plain setters enter and leave layers through
 * the container's transition; the Now variants add and kill directly. Later calls look the layer
 * up again by key, so a missing layer makes them do nothing or answer a default.
 */
#include "game/scenario/layers/TalkCgManager.h"

#include <vector>

#include "engine/foundation/DebugLog.h"
#include "game/scenario/layers/TalkCgAnime.h"
#include "game/scenario/layers/TalkCgBackdrop.h"
#include "game/scenario/layers/TalkCgFill.h"
#include "game/scenario/layers/TalkCgGame.h"
#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/TalkCgNoise.h"

namespace {
// The id no key reaches.
constexpr int kNoId = INT32_MIN;
// Key 3 gives id 6, which leaves 7 free for its departing layer. An invalid key gives kNoId
// instead of a product that could overflow or land on another layer's id, so lookups such as
// HasLayer and GetLayer need no key check of their own.
int IdOf(int key) { return CTalkCgManager::IsValidKey(key) ? 2 * key : kNoId; }

// Layers wholly under one that covers the screen are not drawn: a full-screen background under
// the time-of-day backdrop would cost a screen of blending for no pixel.
class CTalkCgContainer : public CSceneNode {
 protected:
  // A child that is not a CTalkCgLayer fails the cast and hides nothing, so whatever was to be
  // drawn before it still is.
  bool _HidesEarlierDraws(CSceneObject& child) override {
    auto* layer = dynamic_cast<CTalkCgLayer*>(&child);
    return layer != nullptr && layer->CoversScreen();
  }
};
}  // namespace

CTalkCgManager::CTalkCgManager(CGameMain* game, CSceneManager* parent)
    : CTalkCgManager(game, parent, std::make_unique<CTalkCgContainer>()) {}

// Takes ownership of the container, which must not be null: the body uses it at once.
CTalkCgManager::CTalkCgManager(CGameMain* game, CSceneManager* parent, std::unique_ptr<CSceneNode> container)
    : m_Game(game), m_Parent(parent), m_Container(std::move(container)) {
  m_Factory = std::make_unique<CTalkCgFactory>(this);
  // The container gets a bare pointer while m_Factory keeps the ownership, so the factory has to
  // outlive the container.
  m_Container->SetHook(m_Factory.get());
}

// The container goes first because it still holds the hook pointer to the factory; the order is
// spelled out here so that it does not depend on how the members are declared.
CTalkCgManager::~CTalkCgManager() {
  m_Container.reset();
  m_Factory.reset();
}

void CTalkCgManager::Update() {
  const CTalkCgGame view = CTalkCgGame::Of(m_Game);
  // A manager made without a game falls back on the current one, which may be null as well; the
  // view built from a null m_Game is then never used.
  const CTalkCgGame* game = m_Game != nullptr ? &view : CTalkCgGame::Current();
  // Set before the container's update so that this frame already follows the player's effects
  // setting. With no game known, quakes are not bypassed.
  m_Container->SetQuakeBypass(game != nullptr && !game->AreEffectsOn());
  m_Container->Update();
}

void CTalkCgManager::Draw() { m_Container->Draw(); }

void CTalkCgManager::Restore() {
  m_Ahead.Clear();  // a kept texture may not have survived the device reset
  m_Container->Restore();
}

// Turns the result of a create call into the typed layer. Null means that creation failed or that
// the key holds another class, and the setters answer false for both.
template <class Layer>
Layer* CTalkCgManager::_Made(bool made, int key) {
  return made ? dynamic_cast<Layer*>(GetLayer(key)) : nullptr;
}

// Looks for the picture in three places, cheapest first: those put aside by HoldPictures, those
// loaded ahead, then the file itself.
bool CTalkCgManager::_LoadImage(CTalkCgImage* layer, const std::string& file) {
  if (layer == nullptr) return false;
  for (auto it = m_Held.begin(); it != m_Held.end(); ++it) {
    if (it->file != file) continue;
    layer->TakePicture(file, *it->picture);
    // A held picture serves one layer only. The entry owns the CImage, so it may go only after
    // TakePicture; a second layer with the same file uses the next matching entry, if there is
    // one, or goes on to the other sources. Returning at once also avoids stepping the erased
    // iterator.
    m_Held.erase(it);
    return true;
  }
  if (m_Ahead.Holds(file)) {
    CImage picture;
    m_Ahead.TakeOrLoad(picture, file);
    layer->TakePicture(file, picture);
    return true;
  }
  return layer->Load(file);
}

// When the load fails after the layer was made, the answer is false but the key has changed all
// the same: its earlier layer has been removed and the new one stays in place.
bool CTalkCgManager::SetImageLayer(const std::string& file, int key) {
  return _LoadImage(_Made<CTalkCgImage>(CreateLayer(kTalkCgImage, key), key), file);
}

bool CTalkCgManager::SetAnimeLayer(const std::string& file, int key, int frameCount, int frameWait, bool crossFade) {
  auto* layer = _Made<CTalkCgAnime>(CreateLayer(kTalkCgAnime, key), key);
  if (layer == nullptr || !layer->LoadStrip(file, frameCount, crossFade)) return false;
  layer->SetFrameWait(frameWait);
  return true;
}

bool CTalkCgManager::SetColorLayer(int width, int height, D3DCOLOR colour, int key) {
  auto* layer = _Made<CTalkCgFill>(CreateLayer(kTalkCgFill, key), key);
  return layer != nullptr && layer->SetColor(width, height, colour);
}

bool CTalkCgManager::SetNoiseLayer(int key) {
  auto* layer = _Made<CTalkCgNoise>(CreateLayer(kTalkCgNoise, key), key);
  return layer != nullptr && layer->Load();
}

bool CTalkCgManager::SetBackdropLayer(int type, int key) {
  auto* layer = _Made<CTalkCgBackdrop>(CreateLayer(kTalkCgBackdrop, key), key);
  return layer != nullptr && layer->Load(type);
}

// Differs from SetImageLayer in the create call alone: the earlier layer is killed instead of
// leaving, and a running transition is not finished first.
bool CTalkCgManager::SetImageLayerNow(const std::string& file, int key) {
  return _LoadImage(_Made<CTalkCgImage>(CreateLayerNow(kTalkCgImage, key), key), file);
}

bool CTalkCgManager::SetAnimeLayerNow(const std::string& file, int key, int frameCount, int frameWait,
                                      bool crossFade) {
  auto* layer = _Made<CTalkCgAnime>(CreateLayerNow(kTalkCgAnime, key), key);
  if (layer == nullptr || !layer->LoadStrip(file, frameCount, crossFade)) return false;
  layer->SetFrameWait(frameWait);
  return true;
}

bool CTalkCgManager::SetColorLayerNow(int width, int height, D3DCOLOR colour, int key) {
  auto* layer = _Made<CTalkCgFill>(CreateLayerNow(kTalkCgFill, key), key);
  return layer != nullptr && layer->SetColor(width, height, colour);
}

bool CTalkCgManager::SetNoiseLayerNow(int key) {
  auto* layer = _Made<CTalkCgNoise>(CreateLayerNow(kTalkCgNoise, key), key);
  return layer != nullptr && layer->Load();
}

bool CTalkCgManager::SetBackdropLayerNow(int type, int key) {
  auto* layer = _Made<CTalkCgBackdrop>(CreateLayerNow(kTalkCgBackdrop, key), key);
  return layer != nullptr && layer->Load(type);
}

void CTalkCgManager::SetLayerPosition(int key, int x, int y) {
  if (CTalkCgLayer* layer = GetLayer(key)) layer->SetPosition(x, y);
  StopLayerKeys(key);
}

void CTalkCgManager::SetLayerScale(int key, float scaleX, float scaleY, int centreX, int centreY) {
  if (CTalkCgLayer* layer = GetLayer(key)) layer->SetScale(scaleX, scaleY, centreX, centreY);
  StopLayerKeys(key);
}

void CTalkCgManager::SetLayerRotation(int key, int angle, int centreX, int centreY) {
  if (CTalkCgLayer* layer = GetLayer(key)) layer->SetRotation(angle, centreX, centreY);
  StopLayerKeys(key);
}

void CTalkCgManager::SetLayerAlpha(int key, int alpha) {
  if (CTalkCgLayer* layer = GetLayer(key)) layer->SetAlpha(alpha);
  StopLayerKeys(key);
}

// A missing layer answers the origin, just like a layer that stands there; HasLayer tells the two
// apart.
POINT CTalkCgManager::GetLayerPosition(int key) {
  CTalkCgLayer* layer = GetLayer(key);
  return layer != nullptr ? layer->GetPosition() : POINT{0, 0};
}

// With no layer under the key the outputs stay as they were, so the caller should fill them
// beforehand.
void CTalkCgManager::GetLayerScale(int key, float* scaleX, float* scaleY, POINT* centre) {
  if (CTalkCgLayer* layer = GetLayer(key)) layer->GetScale(scaleX, scaleY, centre);
}

void CTalkCgManager::GetLayerRotation(int key, int* angle, POINT* centre) {
  if (CTalkCgLayer* layer = GetLayer(key)) layer->GetRotation(angle, centre);
}

int CTalkCgManager::GetLayerAlpha(int key) {
  CTalkCgLayer* layer = GetLayer(key);
  return layer != nullptr ? layer->GetAlpha() : 0;
}

SIZE CTalkCgManager::GetLayerSize(int key) {
  CTalkCgLayer* layer = GetLayer(key);
  return layer != nullptr ? layer->GetSize() : SIZE{0, 0};
}

// The gate for all effect and key-frame calls. The kind is checked before the cast, so fill, noise
// and backdrop layers give null whatever their class derives from, and those calls pass them by.
CTalkCgEffectLayer* CTalkCgManager::_EffectLayer(int key) {
  const int kind = GetLayerKind(key);
  if (kind != kTalkCgImage && kind != kTalkCgAnime) return nullptr;
  return dynamic_cast<CTalkCgEffectLayer*>(GetLayer(key));
}

void CTalkCgManager::SetLayerShowEffect(int key, int effect, int frames) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->SetShowEffect(effect, frames);
}

void CTalkCgManager::SetLayerHideEffect(int key, int effect, int frames) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->SetHideEffect(effect, frames);
}

void CTalkCgManager::ShowLayer(int key) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->Show();
}

void CTalkCgManager::ShowLayerNow(int key) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->ShowNow();
}

void CTalkCgManager::HideLayer(int key) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->Hide();
}

void CTalkCgManager::HideLayerNow(int key) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->HideNow();
}

void CTalkCgManager::ClearLayerKeys(int key) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->ClearKeys();
}

// Without an image or anime layer under the key no output is written.
void CTalkCgManager::ParseLayerKeyText(int key, const std::string& text, POINT* position, int* alpha, float* scaleX,
                                       float* scaleY, POINT* scaleCentre, int* angle, POINT* rotationCentre) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key))
    layer->ParseKeyText(text, position, alpha, scaleX, scaleY, scaleCentre, angle, rotationCentre);
}

void CTalkCgManager::SetLayerKeyText(int key, const std::string& text) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->SetKeyText(text);
}

void CTalkCgManager::StartLayerKeys(int key, bool loop) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->StartKeys(loop);
}

// The placement setters above call this for layers of every kind; those without keys are filtered
// out by _EffectLayer.
void CTalkCgManager::StopLayerKeys(int key) {
  if (CTalkCgEffectLayer* layer = _EffectLayer(key)) layer->StopKeys();
}

bool CTalkCgManager::IsLayerKeyPlaying(int key) {
  CTalkCgEffectLayer* layer = _EffectLayer(key);
  return layer != nullptr && layer->IsKeyPlaying();
}

// A running transition is ended before the layers change. RemoveLayer then moves the old layer off
// the even id, so for key 3 the old one leaves as 7 while the new one enters as 6.
bool CTalkCgManager::CreateLayer(int kind, int key) {
  if (!IsValidKey(key)) {
    DebugPrintf("CTalkCgManager::CreateLayer() キーが範囲外[%d]", key);
    return false;
  }
  FinishTransition();
  RemoveLayer(key);
  return m_Container->Enter(kind, IdOf(key));
}

void CTalkCgManager::RemoveLayer(int key) {
  if (!IsValidKey(key)) return;
  FinishTransition();
  // Moved first and then sent away, so that a layer that never entered is flagged removed
  // under its leaving id too.
  m_Container->ChangeId(IdOf(key), IdOf(key) + 1);
  m_Container->Leave(IdOf(key) + 1);
}

void CTalkCgManager::RemoveAllLayers() {
  FinishTransition();
  // The ids are copied first because RemoveLayer renumbers layers, and walking the container
  // meanwhile could miss some. Odd ids are already leaving and are skipped; the even test and the
  // halving hold for negative ids too.
  std::vector<int> ids;
  for (int i = 0, count = m_Container->GetCount(); i < count; ++i) ids.push_back(m_Container->GetIdAt(i));
  for (int id : ids)
    if (id % 2 == 0) RemoveLayer(id / 2);
}

bool CTalkCgManager::CreateLayerNow(int kind, int key) {
  if (!IsValidKey(key)) {
    DebugPrintf("CTalkCgManager::CreateLayerNow() キーが範囲外[%d]", key);
    return false;
  }
  RemoveLayerNow(key);
  return m_Container->Add(kind, IdOf(key));
}

// Whatever is still listed under the even id after the kill moves to the odd one, so
// CreateLayerNow can add its layer under a free id. Unlike RemoveLayer, this does not finish a
// running transition.
void CTalkCgManager::RemoveLayerNow(int key) {
  if (!IsValidKey(key)) return;
  m_Container->Kill(IdOf(key));
  m_Container->ChangeId(IdOf(key), IdOf(key) + 1);
}

void CTalkCgManager::RemoveAllLayersNow() {
  std::vector<int> ids;
  for (int i = 0, count = m_Container->GetCount(); i < count; ++i) ids.push_back(m_Container->GetIdAt(i));
  for (int id : ids)
    if (id % 2 == 0) RemoveLayerNow(id / 2);
}

bool CTalkCgManager::HasLayer(int key) { return m_Container->Exists(IdOf(key)); }

int CTalkCgManager::GetLayerKind(int key) { return m_Container->GetType(IdOf(key)); }

CTalkCgLayer* CTalkCgManager::GetLayer(int key) {
  return dynamic_cast<CTalkCgLayer*>(m_Container->Get(IdOf(key)));
}

// Transition 0 is completed in the same call, so the change shows at once. The result is taken
// before that and tells whether the start succeeded, not whether a transition is still running.
bool CTalkCgManager::StartTransition(int transitionId, int frames) {
  const bool started = m_Container->StartTransition(transitionId, frames);
  if (transitionId == 0) m_Container->FinishTransition();
  return started;
}

void CTalkCgManager::FinishTransition() { m_Container->FinishTransition(); }

bool CTalkCgManager::IsTransitionRunning() { return m_Container->IsBusy(); }

bool CTalkCgManager::StartQuake(int mode) { return m_Container->StartQuake(mode); }

void CTalkCgManager::StopQuake(bool atCycleEnd) { m_Container->StopQuake(atCycleEnd); }

bool CTalkCgManager::IsQuakeRunning() { return m_Container->IsQuakeActive(); }

// Takes the pictures out of the loaded image layers so that they outlive those layers, and a later
// SetImageLayer or SetImageLayerNow for the same file gets its picture without reading it again.
// What nobody claims stays in memory until DropHeldPictures.
void CTalkCgManager::HoldPictures() {
  for (int i = 0, count = m_Container->GetCount(); i < count; ++i) {
    const int id = m_Container->GetIdAt(i);
    // Only layers current under their key count: odd ids are leaving, and an id may still be
    // listed though its layer no longer exists.
    if (id % 2 != 0 || !HasLayer(id / 2) || GetLayerKind(id / 2) != kTalkCgImage) continue;
    auto* layer = dynamic_cast<CTalkCgImage*>(GetLayer(id / 2));
    if (layer == nullptr || layer->GetFileName().empty() || !layer->IsLoaded()) continue;
    HeldPicture held{layer->GetFileName(), std::make_unique<CImage>()};
    // Swapping with the fresh, empty CImage moves the picture over without a copy.
    held.picture->Swap(layer->GetPicture());
    // The layer keeps its file name but no longer a picture: nothing of it draws again.
    layer->HideNow();
    m_Held.push_back(std::move(held));
  }
}

void CTalkCgManager::DropHeldPictures() { m_Held.clear(); }

// Ends the transition and the quake, the latter without waiting for its cycle to end, before
// killing the layers. Held pictures are left alone, so they can be carried over into the next set
// of layers.
void CTalkCgManager::ClearNow() {
  m_Container->FinishTransition();
  m_Container->StopQuake(false);
  m_Container->KillAll();
}
