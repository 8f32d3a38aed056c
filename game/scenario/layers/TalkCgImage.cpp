/*
 * Draws one picture under a transform built from its placement, either directly when fully shown
 * or through one of two effect sprites while it appears or disappears. Show and Hide start an
 * effect, and Update notices its end and settles the state. The key list writes its values back
 * through the layer's own setters, so Draw uses whatever the last Update left. Both sprites refer
 * to the layer's picture and have to be bound again whenever that picture is replaced.
 */
#include "game/scenario/layers/TalkCgImage.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SinTable.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ImageSoft.h"
#include "engine/graphics/ScreenRenderer.h"
#include "game/scenario/layers/LayerColour.h"

namespace {

constexpr DWORD kPointFilter = 1;
constexpr DWORD kAnisotropicFilter = 3;

Matrix4 Translation(float x, float y) {
  Matrix4 m;
  MatrixTranslation(m, x, y, 0.0f);
  return m;
}

Matrix4 Scaling(float x, float y) {
  Matrix4 m;
  MatrixScaling(m, x, y, 1.0f);
  return m;
}

Matrix4 Rotation(int angle) {
  const float c = Cos512(angle), s = Sin512(angle);
  Matrix4 m;
  m.Set(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return m;
}

// The steps take effect on a point from left to right, the first listed being applied first.
Matrix4 Product(std::initializer_list<Matrix4> steps) {
  Matrix4 result;
  MatrixIdentity(result);
  for (const Matrix4& step : steps) result.Multiply(result, step);
  return result;
}

}  // namespace

// Does nothing when there is no graphics handle or no renderer.
void SetTalkCgFilter(unsigned long filter) {
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  CScreenRenderer* renderer = graphics != nullptr ? graphics->GetRenderer() : nullptr;
  if (renderer != nullptr) renderer->SetTextureFilter(filter, filter);
}

// Both sprites are made here because the other methods use them without a null check.
CTalkCgImage::CTalkCgImage() {
  m_ShowSprite = m_SpriteFactory.Create(0);
  m_HideSprite = m_SpriteFactory.Create(0);
  _BindSprites();
  m_ShowSprite->SetDuration(0);
  m_HideSprite->SetDuration(0);
}

CTalkCgImage::~CTalkCgImage() {
  m_SpriteFactory.Destroy(m_ShowSprite);
  m_SpriteFactory.Destroy(m_HideSprite);
}

void CTalkCgImage::_BindSprites() {
  m_ShowSprite->SetImage(&m_Picture);
  m_HideSprite->SetImage(&m_Picture);
}

// The old sprite is destroyed, so a pointer got earlier from GetShowSprite or GetHideSprite is no
// longer valid.
void CTalkCgImage::_ReplaceSprite(CEffectSprite** sprite, int effect, int frames) {
  m_SpriteFactory.Destroy(*sprite);
  *sprite = m_SpriteFactory.Create(effect);
  (*sprite)->SetImage(&m_Picture);
  (*sprite)->SetDuration(frames);
}

// The sprites move first, so an effect that ends in this update settles the show state at once.
// Keys step whatever the show state is, so a hidden layer still moves.
void CTalkCgImage::Update() {
  m_ShowSprite->Update();
  m_HideSprite->Update();
  if (m_ShowState == kAppearing && !m_ShowSprite->IsAppearing()) ShowNow();
  if (m_ShowState == kDisappearing && !m_HideSprite->IsDisappearing()) HideNow();
  m_Keys.Step(*this);
}

Matrix4 CTalkCgImage::GetTransform() const {
  const auto f = [](LONG v) { return static_cast<float>(v); };
  // Each centre is moved to the origin, the turn or scaling is done there, and the centre is moved
  // back. With no turn, scale 2 about x = 100 and position 10, a picture point at x = 150 goes to
  // 50, 100, 200 and ends at 210.
  return Product({Translation(-f(m_RotationCentre.x), -f(m_RotationCentre.y)), Rotation(m_Angle),
                  Translation(f(m_RotationCentre.x), f(m_RotationCentre.y)),
                  Translation(-f(m_ScaleCentre.x), -f(m_ScaleCentre.y)), Scaling(m_ScaleX, m_ScaleY),
                  Translation(f(m_ScaleCentre.x), f(m_ScaleCentre.y)), Translation(f(m_Position.x), f(m_Position.y))});
}

void CTalkCgImage::Draw() {
  const Matrix4 transform = GetTransform();
  switch (m_ShowState) {
    case kAppearing:
      // The alpha is handed over at each draw, so a change made by a key during the effect shows
      // at once.
      m_ShowSprite->SetAlpha(m_Alpha);
      m_ShowSprite->DrawWithMatrix(transform);
      break;
    case kDisappearing:
      m_HideSprite->SetAlpha(m_Alpha);
      m_HideSprite->DrawWithMatrix(transform);
      break;
    case kShown: {
      // Pixels land one to one only under a plain move; anything else is filtered.
      const bool moveOnly = IsSameMatrix(transform, Translation(static_cast<float>(m_Position.x),
                                                                static_cast<float>(m_Position.y)));
      SetTalkCgFilter(moveOnly ? kPointFilter : kAnisotropicFilter);
      m_Picture.DrawWithMatrix(0, 0, transform, talkcg::White(m_Alpha));
      // The filter is a setting of the renderer, not of this picture, so it goes back to point for
      // whatever is drawn next.
      if (!moveOnly) SetTalkCgFilter(kPointFilter);
      break;
    }
    default:
      break;
  }
}

// Only a CPU picture answers for its pixels: one without alpha plane or colour key is copied
// opaquely. A full-screen background so leaves the base fill under it undrawn.
bool CTalkCgImage::CoversScreen() {
  // A position right of or below the screen's corner would leave a strip open. A negative one can
  // still cover: at x = -10 the picture must be at least 810 wide to reach 800.
  if (m_ShowState != kShown || m_Alpha != 255 || m_Position.x > 0 || m_Position.y > 0) return false;
  auto* software = dynamic_cast<CImageSoftBase*>(m_Picture.AsSoftware());
  if (software == nullptr || !software->DrawsOpaque()) return false;
  const auto [width, height] = m_Picture.GetSize();
  if (m_Position.x + width < 800 || m_Position.y + height < 600) return false;
  // The size test above ignores scaling and turning, so any transform beyond the plain move is
  // refused.
  return IsSameMatrix(GetTransform(), Translation(static_cast<float>(m_Position.x), static_cast<float>(m_Position.y)));
}

void CTalkCgImage::SetPosition(int x, int y) { m_Position = POINT{x, y}; }

void CTalkCgImage::SetScale(float scaleX, float scaleY, int centreX, int centreY) {
  m_ScaleX = scaleX;
  m_ScaleY = scaleY;
  m_ScaleCentre = POINT{centreX, centreY};
}

void CTalkCgImage::SetRotation(int angle, int centreX, int centreY) {
  m_Angle = angle;
  m_RotationCentre = POINT{centreX, centreY};
}

void CTalkCgImage::SetAlpha(int alpha) { m_Alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha; }

void CTalkCgImage::GetScale(float* scaleX, float* scaleY, POINT* centre) {
  *scaleX = m_ScaleX;
  *scaleY = m_ScaleY;
  *centre = m_ScaleCentre;
}

void CTalkCgImage::GetRotation(int* angle, POINT* centre) {
  *angle = m_Angle;
  *centre = m_RotationCentre;
}

SIZE CTalkCgImage::GetSize() {
  const auto [width, height] = m_Picture.GetSize();
  return SIZE{width, height};
}

// Placement, show state and keys stay as they are; only the picture and its file name go.
void CTalkCgImage::Release() {
  m_Picture.Release();
  m_FileName.clear();
  _BindSprites();
}

bool CTalkCgImage::IsLoaded() { return m_Picture.IsCreated(); }

void CTalkCgImage::SetShowEffect(int effect, int frames) { _ReplaceSprite(&m_ShowSprite, effect, frames); }

void CTalkCgImage::SetHideEffect(int effect, int frames) { _ReplaceSprite(&m_HideSprite, effect, frames); }

// HideNow ends whatever effect was running and also writes the state, so kAppearing has to be set
// after it.
void CTalkCgImage::Show() {
  HideNow();
  m_ShowState = kAppearing;
  m_ShowSprite->Appear();
}

void CTalkCgImage::ShowNow() {
  m_ShowState = kShown;
  m_ShowSprite->ShowNow();
  m_HideSprite->ShowNow();
}

// A layer still appearing jumps to fully shown before it starts to disappear. ShowNow writes
// kShown, so the new state must come after it.
void CTalkCgImage::Hide() {
  ShowNow();
  m_HideSprite->Disappear();
  m_ShowState = kDisappearing;
}

void CTalkCgImage::HideNow() {
  m_ShowState = kHidden;
  m_ShowSprite->HideNow();
  m_HideSprite->HideNow();
}

// When a run without looping is still playing, the list first applies the targets of its
// unfinished keys, so clearing can move the layer.
void CTalkCgImage::ClearKeys() { m_Keys.Clear(*this); }

void CTalkCgImage::ParseKeyText(const std::string& text, POINT* position, int* alpha, float* scaleX, float* scaleY,
                                POINT* scaleCentre, int* angle, POINT* rotationCentre) {
  // Parsing drops the old keys, starts from the layer's present values and carries them through
  // each accepted line. The result is where the new keys would lead; the layer itself is not moved
  // there yet.
  const TalkCgKeyResult r = m_Keys.Parse(*this, text, m_KeyLogName);
  *position = r.position;
  *alpha = r.alpha;
  *scaleX = r.scaleX;
  *scaleY = r.scaleY;
  *scaleCentre = r.scaleCentre;
  *angle = r.angle;
  *rotationCentre = r.rotationCentre;
}

void CTalkCgImage::SetKeyText(const std::string& text) { m_Keys.Parse(*this, text, m_KeyLogName); }

void CTalkCgImage::StartKeys(bool loop) { m_Keys.Start(*this, loop); }

// A run without looping jumps to its end values, while a looping one stays where it is.
void CTalkCgImage::StopKeys() { m_Keys.Stop(*this); }

void CTalkCgImage::_ResetPlacement() {
  m_Position = POINT{0, 0};
  m_ScaleX = m_ScaleY = 1.0f;
  m_ScaleCentre = POINT{0, 0};
  m_Angle = 0;
  m_RotationCentre = POINT{0, 0};
  m_Alpha = 255;
}

bool CTalkCgImage::CreateBlank(int width, int height) {
  m_FileName.clear();
  _ResetPlacement();
  const bool created = m_Picture.Create(width, height, false);
  _BindSprites();
  return created;
}

// The name is kept even when loading fails, and _DrawSmall builds the thumbnail's path from it.
bool CTalkCgImage::Load(const std::string& file) {
  m_FileName = file;
  _ResetPlacement();
  const bool loaded = m_Picture.LoadFile(file, false, false);
  _BindSprites();
  if (!loaded) DebugPrintf("CTalkCgImage::Load() 画像を読み込めない[%s]", file.c_str());
  return loaded;
}

void CTalkCgImage::TakePicture(const std::string& file, CImage& picture) {
  m_FileName = file;
  _ResetPlacement();
  // Emptied before the swap, so the caller gets back an empty picture and not the layer's old one.
  m_Picture.Release();
  m_Picture.Swap(picture);
  _BindSprites();
}

bool CTalkCgImage::DrawSmall() { return _DrawSmall(false, "CTalkCgImage"); }

bool CTalkCgImage::DrawSmallFullScreen() { return _DrawSmall(true, "CTalkCgImage"); }

// Looks for a thumbnail under the layer's own file name and falls back to the normal Draw without
// one. The answer is true either way, even for a hidden layer that draws nothing.
bool CTalkCgImage::_DrawSmall(bool fullScreen, const char* owner) {
  CImage thumbnail;
  if (!thumbnail.LoadFile("obj\\small\\" + m_FileName, false, false)) {
    DebugPrintf("%s::DrawSmall() サムネール用画像がない", owner);
    Draw();
    return true;
  }
  const auto [thumbWidth, thumbHeight] = thumbnail.GetSize();
  const auto [width, height] = fullScreen ? std::pair{800, 600} : m_Picture.GetSize();
  if (m_ShowState != kHidden) {
    // The thumbnail is first stretched to the size it stands for, then placed like the picture
    // itself. For an 800x600 picture and a 200x150 thumbnail both factors are 4, so thumbnail
    // point (50, 50) becomes picture point (200, 200) before the layer's transform.
    const Matrix4 place = Product({Scaling(static_cast<float>(width) / static_cast<float>(thumbWidth),
                                           static_cast<float>(height) / static_cast<float>(thumbHeight)),
                                   GetTransform()});
    SetTalkCgFilter(kPointFilter);
    // Drawn without the effect sprites, so a layer in the middle of an effect appears here as if
    // fully shown, at its own alpha.
    thumbnail.DrawWithMatrix(0, 0, place, talkcg::White(m_Alpha));
    SetTalkCgFilter(kPointFilter);
  }
  return true;
}
