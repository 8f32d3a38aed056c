/*
 * Plays a picture strip as an animation by cutting it into equal frames, each a CTalkCgImage of
 * its own. LoadStrip builds the frames, Update picks the current one, and Draw shows it alone or
 * cross-faded with the one before. Position, scale, rotation, alpha, effects and keys are passed
 * on to all frames alike, which is why the getters can answer from the first. With no frames
 * loaded, drawing does nothing and the getters give zeros or leave their outputs untouched.
 */
#include "game/scenario/layers/TalkCgAnime.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"
#include "game/scenario/layers/TalkCgGame.h"
#include "game/shell/ui/CellImage.h"

namespace {

// Without a current game the effects count as on, so the animation still plays.
bool EffectsOff() {
  const CTalkCgGame* game = CTalkCgGame::Current();
  return game != nullptr && !game->AreEffectsOn();
}

bool UsesDirect3D() {
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  return graphics != nullptr && graphics->IsDirect3D();
}

}  // namespace

void CTalkCgAnime::Update() {
  // Frames that are not showing are updated as well, so their keys and effects are in step when
  // their turn comes.
  _Each([](CTalkCgImage& frame) { frame.Update(); });
  if (m_Frames.empty()) return;
  const int64_t count = static_cast<int64_t>(m_Frames.size());
  if (m_FrameWait <= 1) {
    m_Timer.Next();
    if (m_Timer.IsAtEnd()) {
      m_Index = static_cast<int32_t>((m_Index + 1) % count);
      m_Timer.Set(0, 255, m_FrameWait);
    }
  } else {
    // The value is added to the index on each update and wrapped by the frame count. The sum is
    // made in 64 bits because a large value could overflow 32 bits before the remainder is taken.
    m_Index = static_cast<int32_t>((m_Index + static_cast<int64_t>(m_FrameWait)) % count);
  }
}

// The frame's own alpha is scaled for one draw and then put back, since GetAlpha and the next draw
// read it again. Weight 51 on alpha 200 draws at 40.
void CTalkCgAnime::_DrawWeighted(CTalkCgImage& frame, int weight) {
  const int alpha = frame.GetAlpha();
  frame.SetAlpha(weight * alpha / 255);
  frame.Draw();
  frame.SetAlpha(alpha);
}

void CTalkCgAnime::Draw() {
  if (m_Frames.empty()) return;
  // With effects off the animation stands still on its first frame, whatever the index has
  // reached.
  if (EffectsOff()) {
    m_Frames[0]->Draw();
    return;
  }
  if (m_CrossFade && m_FrameWait <= 1 && UsesDirect3D()) {
    const int t = m_Timer.GetValue();
    // The frame before the first is the last one, so the loop also fades across its seam. The two
    // weights add up to 255.
    const size_t previous = m_Index == 0 ? m_Frames.size() - 1 : static_cast<size_t>(m_Index) - 1;
    _DrawWeighted(*m_Frames[previous], 255 - t);
    _DrawWeighted(*m_Frames[static_cast<size_t>(m_Index)], t);
    return;
  }
  m_Frames[static_cast<size_t>(m_Index)]->Draw();
}

// Reads the strip again and refills the existing frames. They are not rebuilt, so their position,
// alpha and running keys survive.
void CTalkCgAnime::Restore() {
  if (m_Frames.empty()) return;
  CImage strip;
  if (!strip.LoadFile(m_FileName, true, false)) {
    DebugPrintf("CTalkCgAnime::Restore() 画像を読み込めない[%s]", m_FileName.c_str());
    return;
  }
  _CopyFrames(strip);
}

// Needs at least one frame, because the width is divided by their number; both callers see to
// that. Frame i is cut at i times the frame width, so a strip 100 wide with 3 frames gives 33 each
// and the last column is not used.
bool CTalkCgAnime::_CopyFrames(CImage& strip) {
  const auto [width, height] = strip.GetSize();
  const int frameWidth = width / static_cast<int>(m_Frames.size());
  bool copied = true;
  for (size_t i = 0; i < m_Frames.size(); ++i) {
    CImage& picture = m_Frames[i]->GetPicture();
    picture.Fill(0);
    // The copy stands to the left of the && so that it still runs after an earlier frame has
    // failed.
    copied = picture.CopyFrom(&strip, 0, 0, static_cast<int>(i) * frameWidth, 0, frameWidth, height) && copied;
  }
  return copied;
}

bool CTalkCgAnime::LoadStrip(const std::string& file, int frameCount, bool crossFade) {
  if (frameCount == 0) frameCount = 1;
  // The old animation goes before the new strip is read, so a failed load leaves this object
  // empty.
  Release();
  CImage strip;
  if (!strip.LoadFile(file, true, false)) {
    DebugPrintf("CTalkCgAnime::LoadStrip() 画像を読み込めない[%s]", file.c_str());
    return false;
  }
  const auto [width, height] = strip.GetSize();
  // A count above the width would give frames no pixels wide. Zero was already turned into 1, so
  // the division below is sound.
  if (frameCount < 0 || frameCount > width) {
    DebugPrintf("CTalkCgAnime::LoadStrip() コマ数が不正[%s %d]", file.c_str(), frameCount);
    return false;
  }
  const int frameWidth = width / frameCount;
  for (int i = 0; i < frameCount; ++i) {
    auto frame = std::make_unique<CTalkCgImage>();
    frame->CreateBlank(frameWidth, height);
    // All frames are given the same key text, so only the first carries a name for the log.
    frame->SetKeyLogName(i == 0 ? "CTalkCgAnime" : nullptr);
    m_Frames.push_back(std::move(frame));
  }
  // The frames must exist by now, since the copy takes its count and its targets from them.
  _CopyFrames(strip);
  m_FileName = file;
  m_FrameCount = frameCount;
  m_CrossFade = crossFade;
  m_Index = 0;
  m_Timer.Set(0, 255, 1);
  return true;
}

void CTalkCgAnime::Release() {
  m_Frames.clear();
  m_FileName.clear();
  m_FrameCount = 0;
  m_CrossFade = false;
  m_Index = 0;
}

void CTalkCgAnime::SetPosition(int x, int y) { _Each([&](CTalkCgImage& f) { f.SetPosition(x, y); }); }

void CTalkCgAnime::SetScale(float scaleX, float scaleY, int centreX, int centreY) {
  _Each([&](CTalkCgImage& f) { f.SetScale(scaleX, scaleY, centreX, centreY); });
}

void CTalkCgAnime::SetRotation(int angle, int centreX, int centreY) {
  _Each([&](CTalkCgImage& f) { f.SetRotation(angle, centreX, centreY); });
}

void CTalkCgAnime::SetAlpha(int alpha) { _Each([&](CTalkCgImage& f) { f.SetAlpha(alpha); }); }

POINT CTalkCgAnime::GetPosition() { return m_Frames.empty() ? POINT{0, 0} : m_Frames[0]->GetPosition(); }

// With no frames the outputs are not written, so the caller has to set them beforehand if it needs
// a value. GetRotation behaves the same way.
void CTalkCgAnime::GetScale(float* scaleX, float* scaleY, POINT* centre) {
  if (!m_Frames.empty()) m_Frames[0]->GetScale(scaleX, scaleY, centre);
}

void CTalkCgAnime::GetRotation(int* angle, POINT* centre) {
  if (!m_Frames.empty()) m_Frames[0]->GetRotation(angle, centre);
}

int CTalkCgAnime::GetAlpha() { return m_Frames.empty() ? 0 : m_Frames[0]->GetAlpha(); }

SIZE CTalkCgAnime::GetSize() { return m_Frames.empty() ? SIZE{0, 0} : m_Frames[0]->GetSize(); }

// Draws the first cell of a smaller strip of the same name, stretched over the place the first
// frame would take. If that strip is missing, the full animation is drawn instead.
bool CTalkCgAnime::DrawSmall() {
  CImage thumbnail;
  if (!thumbnail.LoadFile("obj\\small\\" + m_FileName, false, false)) {
    DebugPrintf("CTalkCgAnime::DrawSmall() サムネール用画像がない");
    Draw();
    return true;
  }
  if (m_Frames.empty()) return true;
  CCellImage cells;
  cells.Init(&thumbnail, m_FrameCount, 1);
  const auto [cellWidth, cellHeight] = cells.GetCellSize();
  // The cell size divides below, so an empty cell has to end the draw here.
  if (cellWidth <= 0 || cellHeight <= 0) return true;
  CTalkCgImage& first = *m_Frames[0];
  const SIZE size = first.GetSize();
  Matrix4 place;
  // A frame 400 wide over a cell 100 wide gives a factor of 4. Combined with the first frame's
  // transform, the thumbnail then follows its position, scale and rotation.
  MatrixScaling(place, static_cast<float>(size.cx) / static_cast<float>(cellWidth),
                static_cast<float>(size.cy) / static_cast<float>(cellHeight), 1.0f);
  place.Multiply(place, first.GetTransform());
  cells.DrawCellTransformed(0, 0, 0, 0, place, (static_cast<D3DCOLOR>(first.GetAlpha()) << 24) | 0x00FFFFFFu);
  return true;
}

void CTalkCgAnime::SetShowEffect(int effect, int frames) {
  _Each([&](CTalkCgImage& f) { f.SetShowEffect(effect, frames); });
}

void CTalkCgAnime::SetHideEffect(int effect, int frames) {
  _Each([&](CTalkCgImage& f) { f.SetHideEffect(effect, frames); });
}

void CTalkCgAnime::Show() { _Each([](CTalkCgImage& f) { f.Show(); }); }
void CTalkCgAnime::ShowNow() { _Each([](CTalkCgImage& f) { f.ShowNow(); }); }
void CTalkCgAnime::Hide() { _Each([](CTalkCgImage& f) { f.Hide(); }); }
void CTalkCgAnime::HideNow() { _Each([](CTalkCgImage& f) { f.HideNow(); }); }
void CTalkCgAnime::ClearKeys() { _Each([](CTalkCgImage& f) { f.ClearKeys(); }); }

void CTalkCgAnime::ParseKeyText(const std::string& text, POINT* position, int* alpha, float* scaleX, float* scaleY,
                                POINT* scaleCentre, int* angle, POINT* rotationCentre) {
  // Each frame parses the same text into the same outputs, so the values left at the end are those
  // of the last frame. With no frames nothing is written.
  _Each([&](CTalkCgImage& f) {
    f.ParseKeyText(text, position, alpha, scaleX, scaleY, scaleCentre, angle, rotationCentre);
  });
}

void CTalkCgAnime::SetKeyText(const std::string& text) { _Each([&](CTalkCgImage& f) { f.SetKeyText(text); }); }
void CTalkCgAnime::StartKeys(bool loop) { _Each([&](CTalkCgImage& f) { f.StartKeys(loop); }); }
void CTalkCgAnime::StopKeys() { _Each([](CTalkCgImage& f) { f.StopKeys(); }); }
// Keys are started and stopped on all frames together, so the first one speaks for the rest.
bool CTalkCgAnime::IsKeyPlaying() { return !m_Frames.empty() && m_Frames[0]->IsKeyPlaying(); }
