/*
 * Takes a balloon through a fixed sequence: frame in, text in, shown, text out, frame out. Show
 * and Hide first jump to the opposite end and start the first effect; each Update then moves
 * m_State on when the running effect has finished, and Draw picks the sprite by the same state.
 * The show and hide sprites share the single m_FramePicture cut from the strip, so they must be
 * detached from it before it is released or handed to another balloon.
 */
#include "game/scenario/window/TalkBalloon.h"

#include "engine/foundation/DebugLog.h"

namespace {

constexpr int kIconFramesPerCell = 9;

void SetUpBalloonText(CTextSprite& text) {
  text.GetFont()->SetSize(22, 0);
  text.SetRenderStyle(8);
  text.SetMaxLines(3);
  text.SetCharsPerLine(16);
}

}  // namespace

// The ninth call resets the counter and moves on one cell, so six cells take 54 calls to come
// round. Without columns the cell stays 0.
void StepWaitIcon(int columns, int32_t& counter, int32_t& cell) {
  if (++counter < kIconFramesPerCell) return;
  counter = 0;
  cell = columns > 0 ? (cell + 1) % columns : 0;
}

CTalkBalloon::CTalkBalloon() {
  m_ShowSprite = m_Factory.Create(0);
  m_HideSprite = m_Factory.Create(0);
  m_ShowSprite->SetPosition(m_X, m_Y);
  m_HideSprite->SetPosition(m_X, m_Y);
  // With no strip yet this places nothing, but it has the shared reference size measured.
  _CentreText();
  m_ShowSprite->SetAlpha(m_Alpha);
  m_HideSprite->SetAlpha(m_Alpha);
  m_Text.SetAlpha(m_Alpha);
  SetUpBalloonText(m_Text);
  m_Text.SetColor(0xFFFFFFFFu);
}

CTalkBalloon::~CTalkBalloon() {
  // ClearFrame uses both sprites, so it has to run before they are destroyed.
  ClearFrame();
  m_Factory.Destroy(m_ShowSprite);
  m_Factory.Destroy(m_HideSprite);
}

SIZE CTalkBalloon::GetReferenceTextSize() {
  // Every balloon centres against the same full box, whatever the graphics of the moment.
  static const SIZE size = [] {
    CTextSprite scratch;
    SetUpBalloonText(scratch);
    std::string full;
    // At 16 half-width characters a line, 24 full-width ones fill exactly 3 lines of 8.
    for (int i = 0; i < 24; ++i) full += "■";
    scratch.SetText(full);
    return scratch.GetTextSize();
  }();
  return size;
}

void CTalkBalloon::SetIconImage(IImage* image) {
  if (image == nullptr)
    m_Icon.Clear();
  else
    m_Icon.Init(image, kWaitIconColumns, 1);
  m_IconCell = 0;
  m_IconCounter = 0;
}

void CTalkBalloon::SetFrameStrip(IImage* strip, int count) {
  // The count is a divisor in SetFrame, so a strip with a count below 1 is dropped altogether.
  if (strip != nullptr && count < 1) {
    DebugPrintf("CTalkBalloon::SetFrameStrip() コマ数が不正です[%d]", count);
    strip = nullptr;
  }
  m_Strip = strip;
  m_FrameCount = strip != nullptr ? count : 0;
}

// True only when a picture is in place. Clearing with -1 therefore returns false, as does an index
// accepted while there is no strip, though that index is still remembered.
bool CTalkBalloon::SetFrame(int index) {
  if (!IsFrameInRange(index)) {
    DebugPrintf("CTalkBalloon::SetFrame() コマ番号が範囲外です[%d/%d]", index, static_cast<int>(m_FrameCount));
    return false;
  }
  // This also empties m_FramePicture, so the swap below leaves nothing in the held picture, which
  // is then dropped.
  ClearFrame();
  m_FrameIndex = index;
  const bool held = index != -1 && index == m_HeldIndex && m_HeldFrame != nullptr && m_HeldFrame->IsCreated();
  if (held) m_FramePicture.Swap(*m_HeldFrame);
  DropHeldFrame();
  if (!held) {
    if (m_Strip == nullptr || index == -1 || !m_Strip->IsCreated()) return false;
    const auto [stripWidth, height] = m_Strip->GetSize();
    const int64_t w = stripWidth;
    // Both edges are computed from the whole strip, so a remainder is spread with no gap or
    // overlap. In a strip 1000 wide with 9 frames, frame 1 runs from 111 to 222 and frame 8 from
    // 888 to 1000, one pixel wider.
    const int left = static_cast<int>(index * w / m_FrameCount);
    const int width = static_cast<int>((index + 1) * w / m_FrameCount) - left;
    if (width <= 0 || height <= 0 || !m_FramePicture.Create(width, height, false)) return false;
    m_FramePicture.SetUseAlpha(m_Strip->GetUseAlpha());
    m_FramePicture.CopyFrom(m_Strip, 0, 0, left, 0, width, height);
  }
  m_ShowSprite->SetImage(&m_FramePicture);
  m_HideSprite->SetImage(&m_FramePicture);
  return true;
}

void CTalkBalloon::ClearFrame() {
  m_FrameIndex = -1;
  m_ShowSprite->SetImage(nullptr);
  m_HideSprite->SetImage(nullptr);
  m_FramePicture.Release();
}

void CTalkBalloon::HoldFrameOf(CTalkBalloon& previous) {
  DropHeldFrame();
  // An index names the same cut only when strip and frame count agree.
  if (&previous == this || previous.m_Strip != m_Strip || previous.m_FrameCount != m_FrameCount ||
      previous.m_FrameIndex < 0 || !previous.m_FramePicture.IsCreated())
    return;
  // Read now, because ClearFrame sets the previous balloon's index back to -1.
  const int index = previous.m_FrameIndex;
  // Its sprites let go of the picture before it moves.
  previous.m_ShowSprite->SetImage(nullptr);
  previous.m_HideSprite->SetImage(nullptr);
  m_HeldFrame = std::make_unique<CImage>();
  m_HeldFrame->Swap(previous.m_FramePicture);
  previous.ClearFrame();
  m_HeldIndex = index;
}

void CTalkBalloon::DropHeldFrame() {
  m_HeldFrame.reset();
  m_HeldIndex = -1;
}

bool CTalkBalloon::HasFrame() { return m_FramePicture.IsCreated(); }

// The reference is to m_ShowSprite or m_HideSprite itself, so the member already holds the new
// sprite when SetFrame attaches the picture to both. HideNow at the end puts both sprites and the
// text back into one common state.
bool CTalkBalloon::_ReplaceSprite(CEffectSprite*& sprite, int effect, int frames) {
  m_Factory.Destroy(sprite);
  sprite = m_Factory.Create(effect);
  // The new sprite takes the current frame, whichever it is.
  const int index = m_FrameIndex;
  if (index >= 0) SetFrame(index);
  sprite->SetPosition(m_X, m_Y);
  sprite->SetAlpha(m_Alpha);
  sprite->SetDuration(frames);
  HideNow();
  return true;
}

bool CTalkBalloon::SetShowEffect(int effect, int frames) { return _ReplaceSprite(m_ShowSprite, effect, frames); }
bool CTalkBalloon::SetHideEffect(int effect, int frames) { return _ReplaceSprite(m_HideSprite, effect, frames); }

void CTalkBalloon::SetRevealEffect(int effect, int frames) {
  m_Text.SetAppearEffect(effect);
  m_Text.SetAppearDuration(frames);
}

void CTalkBalloon::SetVanishEffect(int effect, int frames) {
  m_Text.SetDisappearEffect(effect);
  m_Text.SetDisappearDuration(frames);
}

void CTalkBalloon::SetText(const std::string& text) {
  m_Text.SetText(text);
  _CentreText();
}

void CTalkBalloon::SetPosition(int x, int y) {
  m_X = x;
  m_Y = y;
  m_ShowSprite->SetPosition(x, y);
  m_HideSprite->SetPosition(x, y);
  _CentreText();
}

POINT CTalkBalloon::GetPosition() { return POINT{m_X, m_Y}; }

void CTalkBalloon::SetAlpha(int alpha) {
  m_Alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  m_ShowSprite->SetAlpha(m_Alpha);
  m_HideSprite->SetAlpha(m_Alpha);
  m_Text.SetAlpha(m_Alpha);
}

int CTalkBalloon::GetAlpha() { return m_Alpha; }

void CTalkBalloon::_CentreText() {
  const SIZE reference = GetReferenceTextSize();
  // Without a strip the text is not placed; setting one later doesn't move it until the next
  // SetText or SetPosition.
  if (m_Strip == nullptr) return;
  // Half the spare room goes on each side: a text 88 wide in a reference box 176 wide starts 96 +
  // 44 = 140 from the balloon's left edge.
  const SIZE own = m_Text.GetTextSize();
  // A script may place the balloon at the ends of an int: the text wraps round with it.
  m_Text.SetPosition(static_cast<int32_t>(int64_t{m_X} + kTextBoxX + (int64_t{reference.cx} - own.cx) / 2),
                     static_cast<int32_t>(int64_t{m_Y} + kTextBoxY + (int64_t{reference.cy} - own.cy) / 2));
}

void CTalkBalloon::Show() {
  HideNow();
  m_ShowSprite->Appear();
  m_State = kFrameAppearing;
  // Takes the first step within this call, so the balloon doesn't wait for the next frame.
  Update();
}

void CTalkBalloon::Hide() {
  // Whatever state it was in, the balloon vanishes from its complete form, with any half-revealed
  // text filled in.
  ShowNow();
  m_Text.Disappear();
  m_State = kTextDisappearing;
  Update();
}

void CTalkBalloon::ShowNow() {
  m_ShowSprite->ShowNow();
  m_HideSprite->ShowNow();
  m_Text.ShowNow();
  m_State = kShown;
}

void CTalkBalloon::HideNow() {
  m_ShowSprite->HideNow();
  m_HideSprite->HideNow();
  m_Text.HideNow();
  m_State = kHidden;
}

bool CTalkBalloon::IsVisible() { return m_State != kHidden; }
bool CTalkBalloon::IsChanging() { return m_State != kHidden && m_State != kShown; }
bool CTalkBalloon::IsAppearing() { return m_State == kFrameAppearing || m_State == kTextAppearing; }
bool CTalkBalloon::IsDisappearing() { return m_State == kTextDisappearing || m_State == kFrameDisappearing; }

void CTalkBalloon::Update() {
  if (m_IconOn) StepWaitIcon(kWaitIconColumns, m_IconCounter, m_IconCell);
  if (m_ShowSprite == nullptr || m_HideSprite == nullptr) return;
  // Only the sprite in use is stepped; the other waits in the state ShowNow or HideNow gave it.
  const bool showing = m_State == kFrameAppearing || m_State == kTextAppearing || m_State == kShown;
  (showing ? m_ShowSprite : m_HideSprite)->Update();
  m_Text.Update();
  switch (m_State) {
    case kFrameAppearing:
      if (!m_ShowSprite->IsAppearing()) {
        m_Text.Appear();
        m_State = kTextAppearing;
      }
      break;
    case kTextAppearing:
      // ShowNow also sets the hide sprite to shown, ready to take over in Hide.
      if (!m_Text.IsAppearing()) ShowNow();
      break;
    case kTextDisappearing:
      if (!m_Text.IsDisappearing()) {
        m_HideSprite->Disappear();
        m_State = kFrameDisappearing;
      }
      break;
    case kFrameDisappearing:
      if (!m_HideSprite->IsDisappearing()) HideNow();
      break;
    default:
      break;
  }
}

void CTalkBalloon::Draw() {
  if (m_ShowSprite == nullptr || m_HideSprite == nullptr) return;
  if (m_State == kFrameAppearing || m_State == kTextAppearing || m_State == kShown) {
    m_ShowSprite->Draw();
    m_Text.Draw();
    // The icon belongs to the showing half of the sequence and is gone as soon as Hide starts.
    if (m_IconOn) m_Icon.DrawCell(m_IconCell, 0, m_X + kIconX, m_Y + kIconY, 0xFFFFFFFFu);
  } else {
    m_HideSprite->Draw();
    m_Text.Draw();
  }
}

void CTalkBalloon::Restore() {
  // Cuts the frame from the strip again. The index is passed by value, so ClearFrame resetting the
  // member inside SetFrame does no harm.
  if (HasFrame()) SetFrame(m_FrameIndex);
}
