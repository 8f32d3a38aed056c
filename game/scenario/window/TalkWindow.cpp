/*
 * Coordinates the message window, its text, the log and the balloons. Calls for the window and the
 * text mostly leave a request in m_WindowRequest or m_TextRequest, and Update carries them out in
 * an order that lets text appear only in a fully shown window and lets the window go only after
 * its text. Balloon calls act at once, and showing a balloon dims the window and sends its text
 * away. The parts are owned by this class and replaced together by RebuildParts; m_Parts holds
 * plain pointers to them for updating and drawing.
 */
#include "game/scenario/window/TalkWindow.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/SystemUtil.h"

namespace {

constexpr const char* kStripPath = "obj\\f000_000.bmp";
constexpr const char* kIconPath = "obj\\f000_002.bmp";
constexpr int kStripFrames = 9;
constexpr D3DCOLOR kOverlayColour = 0x80000000u;
constexpr int kOverlaySize = 16;

// The prefixes passed in are single full-width brackets, two bytes each in Shift-JIS, so two bytes
// are compared.
bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, 2, prefix) == 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CScreenDimSprite

void CScreenDimSprite::DrawShown(Matrix4 matrix) {
  IImage* image = GetImage();
  if (image == nullptr) return;
  const POINT position = GetPosition();
  Matrix4 place;
  MatrixTranslation(place, static_cast<float>(position.x), static_cast<float>(position.y), 0.0f);
  // The matrix came by value, so writing the product back into it doesn't reach the caller.
  place.Multiply(matrix, matrix);
  int alpha = GetAlpha();
  // A CPU picture has no alpha of its own (its fill is opaque black): the fill's alpha is laid
  // on through the draw's opacity instead, so the screen is dimmed as on Direct3D, not blacked out.
  if (image->AsSoftware() != nullptr) alpha = alpha * static_cast<int>(kOverlayColour >> 24) / 255;
  // The small one-colour picture is stretched over the whole 800 x 600 screen.
  image->DrawStretchWithMatrix(RECT{0, 0, 800, 600}, GetRect(), matrix, EffectSpriteColor(alpha));
}

// ---------------------------------------------------------------------------------------------
// Construction and parts

CTalkWindow::CTalkWindow(ITalkHost* host, bool replay) : m_Host(host), m_Replay(replay ? 1 : 0) {
  // A picture that fails to load is only logged: BuildParts then hands the parts a null pointer in
  // its place. Both pictures belong to this object and not to the parts, so they outlast a
  // rebuild.
  if (!m_IconPicture.LoadFile(kIconPath, false, false))
    DebugPrintf("CTalkWindow::CTalkWindow() 待機アイコン画像が読み込めません<%s>", kIconPath);
  if (!m_Strip.LoadFile(kStripPath, false, true))
    DebugPrintf("CTalkWindow::CTalkWindow() 吹き出し画像が読み込めません<%s>", kStripPath);
  BuildParts();
}

CTalkWindow::~CTalkWindow() { DestroyParts(); }

// Expects the old parts to be gone. The new ones start hidden and with default settings, so
// opacity, reveal delay and effects given to earlier parts have to be set again.
void CTalkWindow::BuildParts(CMessageWindow* previous) {
  // A request left over from the old parts would otherwise be carried out on the new ones.
  m_WindowRequest = kWindowNone;
  m_TextRequest = kTextNone;
  IImage* icon = m_IconPicture.IsCreated() ? &m_IconPicture : nullptr;
  IImage* strip = m_Strip.IsCreated() ? &m_Strip : nullptr;
  m_Window = std::make_unique<CMessageWindow>(m_Host, m_Replay != 0, previous);
  // Gives the window its way back to IsAnyBalloonVisible, which decides whether the log buttons
  // react.
  m_Window->SetTalkWindow(this);
  m_Log = std::make_unique<CMessageLog>();
  m_Text = std::make_unique<CMessageText>();
  m_Text->SetIconImage(icon, kWaitIconColumns, 1);
  for (auto& balloon : m_Balloons) {
    balloon = std::make_unique<CTalkBalloon>();
    balloon->SetIconImage(icon);
    balloon->SetFrameStrip(strip, kStripFrames);
  }
  // A balloon's key is its index, which lets OpenLog and the draw methods address it in the list
  // by the same number.
  for (int i = 0; i < kBalloonCount; ++i) m_Parts.AddObject(m_Balloons[static_cast<size_t>(i)].get(), i);
  m_Parts.AddObject(m_Window.get(), kWindowKey);
  m_Parts.AddObject(m_Log.get(), kLogKey);
  m_Parts.AddObject(m_Text.get(), kTextKey);
  m_Parts.AddObject(&m_Overlay, kOverlayKey);
}

void CTalkWindow::DestroyParts() {
  // The list only borrows the parts.
  m_Parts.Clear();
  m_Window.reset();
  m_Log.reset();
  m_Text.reset();
  for (auto& balloon : m_Balloons) balloon.reset();
}

// Replaces the parts but saves their costly pictures and glyphs. The old window, text and balloons
// are moved into locals, so DestroyParts doesn't delete them and they live until the new parts
// have taken what they need. The log is not among them and is built anew.
void CTalkWindow::RebuildParts() {
  std::unique_ptr<CMessageWindow> previous = std::move(m_Window);
  std::unique_ptr<CMessageText> previousText = std::move(m_Text);
  std::array<std::unique_ptr<CTalkBalloon>, kBalloonCount> previousBalloons;
  for (int i = 0; i < kBalloonCount; ++i)
    previousBalloons[static_cast<size_t>(i)] = std::move(m_Balloons[static_cast<size_t>(i)]);
  DestroyParts();
  BuildParts(previous.get());
  if (previousText != nullptr) m_Text->HoldPartsOf(*previousText);
  for (int i = 0; i < kBalloonCount; ++i) {
    const size_t at = static_cast<size_t>(i);
    // There is nothing to take over if the parts had already been destroyed before this call.
    if (previousBalloons[at] == nullptr) continue;
    m_Balloons[at]->HoldFrameOf(*previousBalloons[at]);
    m_Balloons[at]->GetTextSprite().HoldGlyphsOf(previousBalloons[at]->GetTextSprite());
  }
}

// Call this once the lines have been set again after a rebuild; what they didn't use is freed
// here.
void CTalkWindow::DropHeldParts() {
  m_Text->DropHeldParts();
  for (auto& balloon : m_Balloons) {
    balloon->DropHeldFrame();
    balloon->GetTextSprite().DropHeldGlyphs();
  }
}

// ---------------------------------------------------------------------------------------------
// Requests and tests

void CTalkWindow::_HideTextWithWindow() {
  CTextSprite& text = m_Text->GetTextSprite();
  if (text.IsVisible() || m_TextRequest == kTextReveal || m_TextRequest == kTextShowNow)
    if (m_TextRequest != kTextHideNow) m_TextRequest = kTextVanish;
}

// Covers only a hidden window with no show pending, replacing a pending hide if there is one. A
// window on its way out is left to Update, which asks again.
void CTalkWindow::_ShowWindowWithText() {
  if (m_Window->GetShownState() == CMessageWindow::kHidden && m_WindowRequest != kWindowSlideIn &&
      m_WindowRequest != kWindowShowNow)
    m_WindowRequest = kWindowSlideIn;
}

void CTalkWindow::RequestShowWindow() {
  // An immediate show already pending is not weakened to a slide.
  if (m_WindowRequest != kWindowShowNow) m_WindowRequest = kWindowSlideIn;
}

void CTalkWindow::ShowWindowNow() { m_WindowRequest = kWindowShowNow; }

void CTalkWindow::RequestHideWindow() {
  // As with showing, the immediate form wins over the sliding one.
  if (m_WindowRequest == kWindowHideNow) return;
  m_WindowRequest = kWindowSlideOut;
  _HideTextWithWindow();
}

void CTalkWindow::HideWindowNow() {
  m_WindowRequest = kWindowHideNow;
  _HideTextWithWindow();
}

void CTalkWindow::RequestShowText() {
  // Replaces a pending vanish or hide, but not a pending immediate show.
  if (m_TextRequest == kTextShowNow) return;
  m_TextRequest = kTextReveal;
  _ShowWindowWithText();
}

void CTalkWindow::ShowTextNow() {
  m_TextRequest = kTextShowNow;
  _ShowWindowWithText();
}

void CTalkWindow::RequestHideText() {
  if (m_TextRequest != kTextHideNow) m_TextRequest = kTextVanish;
}

void CTalkWindow::HideTextNow() { m_TextRequest = kTextHideNow; }

// A pending show counts as shown, so a caller that asks and tests before the next Update gets the
// answer it expects.
bool CTalkWindow::IsWindowShown() {
  return m_Window->GetShownState() != CMessageWindow::kHidden || m_WindowRequest == kWindowSlideIn ||
         m_WindowRequest == kWindowShowNow;
}

// Pending slides count too. The two immediate requests don't, because they involve no movement.
bool CTalkWindow::IsWindowSliding() {
  const int state = m_Window->GetShownState();
  return state == CMessageWindow::kAppearing || state == CMessageWindow::kDisappearing ||
         m_WindowRequest == kWindowSlideIn || m_WindowRequest == kWindowSlideOut;
}

bool CTalkWindow::IsTextShown() {
  return m_Text->GetTextSprite().IsVisible() || m_TextRequest == kTextReveal || m_TextRequest == kTextShowNow;
}

bool CTalkWindow::IsTextChanging() {
  CTextSprite& text = m_Text->GetTextSprite();
  return text.IsAppearing() || text.IsDisappearing() || m_TextRequest == kTextReveal ||
         m_TextRequest == kTextVanish;
}

bool CTalkWindow::IsTextAppearing() { return m_Text->GetTextSprite().IsAppearing() || m_TextRequest == kTextReveal; }

bool CTalkWindow::IsTextDisappearing() {
  return m_Text->GetTextSprite().IsDisappearing() || m_TextRequest == kTextVanish;
}

// ---------------------------------------------------------------------------------------------
// Frame

void CTalkWindow::_StartTextReveal() {
  CTextSprite& text = m_Text->GetTextSprite();
  // Text already on the screen is not revealed a second time.
  if (text.IsVisible()) return;
  text.HideNow();
  text.Appear();
  m_Window->Brighten();
}

void CTalkWindow::_ShowTextInstant() {
  CTextSprite& text = m_Text->GetTextSprite();
  // Text still being revealed passes this test and is completed by ShowNow.
  if (text.IsVisible() && !text.IsAnimating()) return;
  text.ShowNow();
  m_Window->Brighten();
}

// The order of the steps matters. Window shows come first, so text asked for together with an
// immediate show finds the window ready in the same frame; text hides come next, and window hides
// last, when it is known whether the text has gone.
void CTalkWindow::Update() {
  if (m_WindowRequest == kWindowSlideIn || m_WindowRequest == kWindowShowNow) {
    if (m_WindowRequest == kWindowSlideIn)
      m_Window->SlideIn();
    else
      m_Window->ShowNow();
    m_WindowRequest = kWindowNone;
  }

  CTextSprite& text = m_Text->GetTextSprite();
  if (m_TextRequest == kTextReveal || m_TextRequest == kTextShowNow) {
    const int state = m_Window->GetShownState();
    // While the window is still appearing, neither branch applies and the text request simply
    // waits for a later frame.
    if (state == CMessageWindow::kShown) {
      if (m_TextRequest == kTextReveal)
        _StartTextReveal();
      else
        _ShowTextInstant();
      m_TextRequest = kTextNone;
    } else if (state == CMessageWindow::kHidden || state == CMessageWindow::kDisappearing ||
               (state == CMessageWindow::kAppearing && m_WindowRequest == kWindowSlideOut)) {
      // Asked again every frame until a window still sliding out is gone.
      m_WindowRequest = kWindowSlideIn;
    }
  }

  if (m_TextRequest == kTextVanish) {
    if (text.IsVisible()) text.Disappear();
    m_TextRequest = kTextNone;
  } else if (m_TextRequest == kTextHideNow) {
    if (text.IsVisible() || text.IsAnimating()) text.HideNow();
    m_TextRequest = kTextNone;
  }

  if (m_WindowRequest == kWindowSlideOut || m_WindowRequest == kWindowHideNow) {
    // The window request stays pending until the text is neither visible nor animating.
    if (!text.IsVisible() && !text.IsAnimating()) {
      if (m_WindowRequest == kWindowSlideOut)
        m_Window->SlideOut();
      else
        m_Window->HideNow();
      m_WindowRequest = kWindowNone;
    }
    // Text that still counts as visible is removed outright by the next Update, and the window can
    // follow in that same pass. A reveal still pending is cancelled too, or it would call the
    // window back.
    if (text.IsVisible() || m_TextRequest == kTextReveal || m_TextRequest == kTextShowNow)
      m_TextRequest = kTextHideNow;
  }

  // Runs after the requests, so a slide or reveal started above takes its first step in this
  // frame.
  m_Parts.Update();
}

// The log can be opened over balloons while the window is hidden. Its text then still needs the
// frame behind it, so the picture is drawn at its resting place, undimmed and opaque.
void CTalkWindow::_DrawLogBackdrop() {
  if (m_Window->GetShownState() == CMessageWindow::kHidden && m_WindowRequest != kWindowSlideIn &&
      m_WindowRequest != kWindowShowNow && m_Log->IsOpen() && m_Window->GetFramePicture().IsCreated())
    m_Window->GetFramePicture().Draw(0, CMessageWindow::kFrameY, 0xFFFFFFFFu);
}

void CTalkWindow::_DrawButtons() { m_Window->DrawButtons(); }

// The backdrop goes below the log, which is drawn with the parts, and the buttons come last so
// that the menu's overlay doesn't darken them.
void CTalkWindow::Draw() {
  _DrawLogBackdrop();
  m_Parts.Draw();
  _DrawButtons();
}

// Draws the parts alone, without backdrop, overlay or buttons. It goes past the list, so it has to
// check the enabled flags itself to keep what OpenLog switched off from showing.
void CTalkWindow::DrawParts() {
  for (int i = 0; i < kBalloonCount; ++i)
    if (m_Parts.IsEnabled(i)) m_Balloons[static_cast<size_t>(i)]->Draw();
  if (m_Parts.IsEnabled(kWindowKey)) m_Window->Draw();
  if (m_Parts.IsEnabled(kLogKey)) m_Log->Draw();
  if (m_Parts.IsEnabled(kTextKey)) m_Text->Draw();
}

// Puts a foreign object between the text and the overlay, so menu mode darkens it along with the
// rest while the buttons stay bright. A null object just leaves that layer out.
void CTalkWindow::DrawWithLayer(CSceneObject* object) {
  for (int i = 0; i < kBalloonCount; ++i)
    if (m_Parts.IsEnabled(i)) m_Balloons[static_cast<size_t>(i)]->Draw();
  if (m_Parts.IsEnabled(kWindowKey)) m_Window->Draw();
  _DrawLogBackdrop();
  if (m_Parts.IsEnabled(kLogKey)) m_Log->Draw();
  if (m_Parts.IsEnabled(kTextKey)) m_Text->Draw();
  if (object != nullptr) object->Draw();
  if (m_Parts.IsEnabled(kOverlayKey)) m_Overlay.Draw();
  _DrawButtons();
}

void CTalkWindow::Restore() {
  m_Parts.Restore();
  // The overlay's fill was made in memory and has no file to come back from, so it is painted
  // again. The sprite already points at this same picture object and needs no new SetImage.
  if (m_OverlayMade) {
    m_OverlayPicture.Create(kOverlaySize, kOverlaySize, false);
    m_OverlayPicture.Fill(kOverlayColour);
  }
}

// ---------------------------------------------------------------------------------------------
// Lines

std::string CTalkWindow::CleanName(const std::string& name) {
  std::string cleaned;
  for (size_t i = 0, n = 0; i < name.size(); i += n) {
    // Goes by whole characters, because the second byte of one Shift-JIS character and the first
    // of the next could together look like a bracket.
    n = SjisCharLength(name, i);
    const std::string character = name.substr(i, n);
    if (character == "【" || character == "】") continue;
    cleaned += character;
  }
  return cleaned;
}

// Gives a balloon's line the form it has in the log. Text that already opens with one of the four
// brackets is kept as it is; other text is put in quotation brackets.
std::string CTalkWindow::BalloonLogText(const std::string& text) {
  if (text.size() >= 2 &&
      (StartsWith(text, "「") || StartsWith(text, "【") || StartsWith(text, "（") || StartsWith(text, "『")))
    return text;
  std::string logged = "「";
  for (char c : text) {
    logged += c;
    if (c == '\n') logged += "　";
  }
  return logged + "」";
}

// Logs the line and hands it to the text, but doesn't reveal it; that takes RequestShowText or
// ShowTextNow.
void CTalkWindow::ShowMessage(const TalkRecord& record) {
  const std::string name = CleanName(record.name);
  m_MessageRecord = record;
  m_MessageRecord.name = name;
  m_Log->Add(m_MessageRecord);
  m_Text->SetMessage(name, record.text);
}

// Puts a line in place without logging it or cleaning its name, so the record should already be in
// its final form.
void CTalkWindow::SetMessage(const TalkRecord& record) {
  m_MessageRecord = record;
  m_Text->SetMessage(record.name, record.text);
}

void CTalkWindow::SetBalloonMessage(int index, const TalkRecord& record, int frame) {
  CTalkBalloon* balloon = _Balloon(index, "SetBalloonMessage");
  if (balloon == nullptr) return;
  // Checked before anything is stored, so a refused frame leaves the record, the log and the
  // balloon as they were.
  if (!balloon->IsFrameInRange(frame)) {
    DebugPrintf("CTalkWindow::SetBalloonMessage() 吹き出しのコマ番号が範囲外です[%d]", frame);
    return;
  }
  TalkRecord& kept = m_BalloonRecords[static_cast<size_t>(index)];
  kept = record;
  kept.name = CleanName(record.name);
  // The kept record and the log get the bracketed form, while the balloon below shows the text as
  // written.
  kept.text = BalloonLogText(record.text);
  m_Log->Add(kept);
  balloon->SetFrame(frame);
  balloon->SetText(record.text);
}

// Like SetBalloonMessage, but the record is kept exactly as given and nothing is added to the log.
void CTalkWindow::SetBalloonRecord(int index, const TalkRecord& record, int frame) {
  CTalkBalloon* balloon = _Balloon(index, "SetBalloonRecord");
  if (balloon == nullptr) return;
  if (!balloon->IsFrameInRange(frame)) {
    DebugPrintf("CTalkWindow::SetBalloonRecord() 吹き出しのコマ番号が範囲外です[%d]", frame);
    return;
  }
  m_BalloonRecords[static_cast<size_t>(index)] = record;
  balloon->SetFrame(frame);
  balloon->SetText(record.text);
}

// The pointer leads into this object's own array, so the next line set for that balloon changes
// what it shows. A bad index gives null without a log line.
const TalkRecord* CTalkWindow::GetBalloonRecord(int index) const {
  if (index < 0 || index >= kBalloonCount) return nullptr;
  return &m_BalloonRecords[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Log

void CTalkWindow::ClearLog() { m_Log->Clear(); }
void CTalkWindow::AddLogRecord(const TalkRecord& record) { m_Log->Add(record); }
int CTalkWindow::GetLogCount() const { return m_Log->GetCount(); }
const TalkRecord* CTalkWindow::GetLogRecord(int index) const { return m_Log->GetRecord(index); }
bool CTalkWindow::IsLogOpen() const { return m_Log->IsOpen(); }

const TalkRecord* CTalkWindow::GetShownLogRecord() const {
  return m_Log->IsOpen() ? m_Log->GetRecord(m_Log->GetIndex()) : nullptr;
}

void CTalkWindow::OpenLog() {
  const int state = m_Window->GetShownState();
  const bool windowUp = state != CMessageWindow::kHidden || m_WindowRequest == kWindowSlideIn ||
                        m_WindowRequest == kWindowShowNow;
  const bool sliding = state == CMessageWindow::kAppearing || state == CMessageWindow::kDisappearing ||
                       m_WindowRequest == kWindowSlideIn || m_WindowRequest == kWindowSlideOut;
  // Something must be there to look back from: a visible balloon, or a window that is up and
  // standing still. A window in mid-slide, or about to slide, doesn't count.
  if (!IsAnyBalloonVisible() && !(windowUp && !sliding)) return;
  if (m_Log->IsOpen() || m_Log->GetCount() == 0) return;
  // The text and the balloons are disabled, not hidden, so their own states are still there when
  // CloseLog enables them again.
  m_Parts.Disable(kTextKey);
  for (int i = 0; i < kBalloonCount; ++i) m_Parts.Disable(i);
  m_Log->SetOpen(true);
  // Index 0 is the newest record; higher numbers go further back.
  m_Log->SetIndex(0);
  m_Log->ShowEntry();
}

void CTalkWindow::CloseLog() {
  if (!m_Log->IsOpen()) return;
  m_Parts.Enable(kTextKey);
  for (int i = 0; i < kBalloonCount; ++i) m_Parts.Enable(i);
  m_Log->SetOpen(false);
  m_Log->ClearShown();
}

void CTalkWindow::LogNewer() {
  if (!m_Log->IsOpen()) return;
  // At the newest record the step gives -1 and is brought back to 0, so the same entry is shown
  // again.
  int index = m_Log->GetIndex() - 1;
  if (index < 0) index = 0;
  if (index > m_Log->GetCount() - 1) index = m_Log->GetCount() - 1;
  m_Log->SetIndex(index);
  m_Log->ShowEntry();
}

void CTalkWindow::LogOlder() {
  if (!m_Log->IsOpen()) return;
  int index = m_Log->GetIndex() + 1;
  if (index < 0) index = 0;
  // With 3 records the last index is 2: a step from 2 gives 3 and is brought back to 2.
  if (index > m_Log->GetCount() - 1) index = m_Log->GetCount() - 1;
  m_Log->SetIndex(index);
  m_Log->ShowEntry();
}

bool CTalkWindow::CanLogGoNewer() const { return m_Log->IsOpen() && m_Log->GetIndex() >= 1; }

bool CTalkWindow::HasOlderLogRecord() const {
  // With the log closed a single record is enough, since opening the log would show it. With 3
  // records and the log open at index 1, 1 + 1 < 3 still holds; at index 2 it doesn't.
  return m_Log->IsOpen() ? m_Log->GetIndex() + 1 < m_Log->GetCount() : m_Log->GetCount() != 0;
}

// ---------------------------------------------------------------------------------------------
// Menu mode and settings

void CTalkWindow::SetMenuMode(bool on) {
  if (on) {
    // The picture exists only during menu mode. Switching on twice keeps the one already made and
    // just calls Appear again.
    if (!m_OverlayMade) {
      m_OverlayPicture.Create(kOverlaySize, kOverlaySize, false);
      m_OverlayPicture.Fill(kOverlayColour);
      m_OverlayMade = true;
      m_Overlay.SetImage(&m_OverlayPicture);
      m_Overlay.SetPosition(0, 0);
      m_Overlay.SetAlpha(256);
    }
    m_Overlay.Appear();
  } else if (m_OverlayMade) {
    // The sprite lets go of the picture before it is released.
    m_Overlay.SetImage(nullptr);
    m_OverlayPicture.Release();
    m_OverlayMade = false;
  }
  m_Window->SetMenuMode(on);
}

bool CTalkWindow::IsMenuMode() const { return m_Window->IsMenuMode(); }
void CTalkWindow::SetWindowOpacity(int value) { m_Window->SetOpacity(value); }
void CTalkWindow::SetTextRevealDelay(int frames) { m_Text->GetTextSprite().SetAppearDelay(frames); }

void CTalkWindow::SetTextRevealEffect(int effect, int frames) {
  m_Text->GetTextSprite().SetAppearEffect(effect);
  m_Text->GetTextSprite().SetAppearDuration(frames);
}

void CTalkWindow::ShowWaitIcon() { m_Text->SetWaitIcon(true); }
void CTalkWindow::HideWaitIcon() { m_Text->SetWaitIcon(false); }
// An extra step on top of the one the text gets in Update, which makes the reveal run faster.
void CTalkWindow::UpdateMessageText() { m_Text->GetTextSprite().Update(); }
void CTalkWindow::UpdateButtons(int x, int y, bool clicked) { m_Window->UpdateButtons(x, y, clicked); }

// Null, with a log line, for an index outside the bar. The button belongs to the current window,
// so the pointer must not be kept across RebuildParts.
CFlashImageButton* CTalkWindow::GetButton(int index) {
  if (index < 0 || index >= CMessageWindow::kButtonCount) {
    DebugPrintf("CTalkWindow::GetButton() ボタン番号が範囲外です[%d]", index);
    return nullptr;
  }
  return &m_Window->GetButton(index);
}

// ---------------------------------------------------------------------------------------------
// Balloons

CTalkBalloon* CTalkWindow::GetBalloon(int index) {
  if (index < 0 || index >= kBalloonCount) return nullptr;
  return m_Balloons[static_cast<size_t>(index)].get();
}

// The lookup used by the balloon calls below: a bad index is logged under the calling method's
// name, and the call then does nothing or answers false.
CTalkBalloon* CTalkWindow::_Balloon(int index, const char* method) {
  CTalkBalloon* balloon = GetBalloon(index);
  if (balloon == nullptr) DebugPrintf("CTalkWindow::%s() 吹き出し番号が範囲外です[%d]", method, index);
  return balloon;
}

// A new effect hides the balloon at once, so it has to be set before ShowBalloon and not while the
// balloon is up. The same goes for the hide effect.
void CTalkWindow::SetBalloonShowEffect(int index, int effect, int frames) {
  if (CTalkBalloon* balloon = _Balloon(index, "SetBalloonShowEffect")) balloon->SetShowEffect(effect, frames);
}

void CTalkWindow::SetBalloonHideEffect(int index, int effect, int frames) {
  if (CTalkBalloon* balloon = _Balloon(index, "SetBalloonHideEffect")) balloon->SetHideEffect(effect, frames);
}

void CTalkWindow::SetBalloonPosition(int index, int x, int y) {
  if (CTalkBalloon* balloon = _Balloon(index, "SetBalloonPosition")) balloon->SetPosition(x, y);
}

void CTalkWindow::SetBalloonRevealDelay(int index, int frames) {
  if (CTalkBalloon* balloon = _Balloon(index, "SetBalloonRevealDelay")) balloon->SetRevealDelay(frames);
}

void CTalkWindow::SetBalloonRevealEffect(int index, int effect, int frames) {
  if (CTalkBalloon* balloon = _Balloon(index, "SetBalloonRevealEffect")) balloon->SetRevealEffect(effect, frames);
}

void CTalkWindow::SetBalloonVanishEffect(int index, int effect, int frames) {
  if (CTalkBalloon* balloon = _Balloon(index, "SetBalloonVanishEffect")) balloon->SetVanishEffect(effect, frames);
}

void CTalkWindow::ShowBalloon(int index) {
  CTalkBalloon* balloon = _Balloon(index, "ShowBalloon");
  if (balloon == nullptr) return;
  balloon->Show();
  m_Window->Dim();
  // Overrides whatever was asked of the message text, including a pending reveal. The window
  // itself stays, dimmed, until message text is shown in it again or it is hidden.
  m_TextRequest = kTextHideNow;
}

void CTalkWindow::ShowBalloonNow(int index) {
  CTalkBalloon* balloon = _Balloon(index, "ShowBalloonNow");
  if (balloon == nullptr) return;
  balloon->ShowNow();
  m_Window->Dim();
  m_TextRequest = kTextHideNow;
}

// Only the balloon goes; the window isn't brightened here, because another balloon or new text may
// follow.
void CTalkWindow::HideBalloon(int index) {
  if (CTalkBalloon* balloon = _Balloon(index, "HideBalloon")) balloon->Hide();
}

void CTalkWindow::HideBalloonNow(int index) {
  if (CTalkBalloon* balloon = _Balloon(index, "HideBalloonNow")) balloon->HideNow();
}

bool CTalkWindow::IsBalloonVisible(int index) {
  CTalkBalloon* balloon = _Balloon(index, "IsBalloonVisible");
  return balloon != nullptr && balloon->IsVisible();
}

bool CTalkWindow::IsBalloonChanging(int index) {
  CTalkBalloon* balloon = _Balloon(index, "IsBalloonChanging");
  return balloon != nullptr && balloon->IsChanging();
}

bool CTalkWindow::IsBalloonAppearing(int index) {
  CTalkBalloon* balloon = _Balloon(index, "IsBalloonAppearing");
  return balloon != nullptr && balloon->IsAppearing();
}

bool CTalkWindow::IsBalloonDisappearing(int index) {
  CTalkBalloon* balloon = _Balloon(index, "IsBalloonDisappearing");
  return balloon != nullptr && balloon->IsDisappearing();
}

void CTalkWindow::ShowBalloonIcon(int index) {
  if (CTalkBalloon* balloon = _Balloon(index, "ShowBalloonIcon")) balloon->ShowIcon();
}

void CTalkWindow::HideBalloonIcon(int index) {
  if (CTalkBalloon* balloon = _Balloon(index, "HideBalloonIcon")) balloon->HideIcon();
}

void CTalkWindow::UpdateBalloonText(int index) {
  if (CTalkBalloon* balloon = _Balloon(index, "UpdateBalloonText")) balloon->UpdateText();
}

bool CTalkWindow::IsAnyBalloonVisible() {
  // The null test covers the time after DestroyParts, when the array holds no balloons.
  for (const auto& balloon : m_Balloons)
    if (balloon != nullptr && balloon->IsVisible()) return true;
  return false;
}
