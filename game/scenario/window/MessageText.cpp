/*
 * Shows a line's name and text in the message window, with an animated wait icon. To avoid
 * rendering the same things again, HoldPartsOf can take the glyphs and name picture of an earlier
 * message; it has to come before SetMessage, which uses the held name or drops it.
 */
#include "game/scenario/window/MessageText.h"

#include "engine/effects/Font.h"
#include "game/scenario/window/TalkBalloon.h"

namespace {
constexpr int kTalkFontHeight = 22;
constexpr int kTalkStyle = 8;
}  // namespace

void RenderTalkName(CStringImage& image, const std::string& name, D3DCOLOR colour) {
  image.Release();
  image.GetFont()->SetSize(kTalkFontHeight, 0);
  image.SetColor(colour);
  // An empty name renders nothing, which is no failure here.
  if (!name.empty()) image.Render(name, kTalkStyle);
}

CMessageText::CMessageText() {
  m_Text.GetFont()->SetSize(kTalkFontHeight, 0);
  m_Text.SetCharsPerLine(64);
  m_Text.SetLineGap(2);
  m_Text.SetCharGap(0);
  m_Text.SetAppearEffect(1);
  m_Text.SetAppearDuration(10);
  m_Text.SetDisappearEffect(0);
  m_Text.SetDisappearDuration(0);
  m_Name.GetFont()->SetSize(kTalkFontHeight, 0);
}

CMessageText::~CMessageText() = default;

void CMessageText::SetIconImage(IImage* image, int columns, int rows) {
  if (image == nullptr)
    m_Icon.Clear();
  else
    m_Icon.Init(image, columns, rows);
  // Starting again at cell 0 keeps an old cell number from pointing outside a smaller new grid.
  m_IconCell = 0;
  m_IconCounter = 0;
}

// The name's text is kept only if a picture exists, so the two always agree for a later
// HoldPartsOf. A held name serves this one message and is dropped even when it did not match.
void CMessageText::SetMessage(const std::string& name, const std::string& text) {
  m_Text.Clear();
  if (!_TakeHeldName(name)) RenderTalkName(m_Name, name, m_Name.GetColor());
  m_NameText = m_Name.IsCreated() ? name : std::string();
  m_HeldName.reset();
  m_HeldNameText.clear();
  m_Text.SetRenderStyle(kTalkStyle);
  m_Text.SetPosition(kTextX, kTextY);
  m_Text.SetText(text);
}

// The name picture is moved by swapping, so the previous message loses it and its stored name is
// cleared to match. Passing the object itself only drops what was held.
void CMessageText::HoldPartsOf(CMessageText& previous) {
  DropHeldParts();
  if (&previous == this) return;
  m_Text.HoldGlyphsOf(previous.m_Text);
  if (!previous.m_Name.IsCreated()) return;
  m_HeldName = std::make_unique<CStringImage>();
  m_HeldName->Swap(previous.m_Name);
  m_HeldNameText = previous.m_NameText;
  previous.m_NameText.clear();
}

void CMessageText::DropHeldParts() {
  m_Text.DropHeldGlyphs();
  m_HeldName.reset();
  m_HeldNameText.clear();
}

bool CMessageText::_TakeHeldName(const std::string& name) {
  if (m_HeldName == nullptr || name.empty() || name != m_HeldNameText || !m_HeldName->IsCreated()) return false;
  // The held picture must be what RenderTalkName would make of the name now.
  CFont font = *m_Name.GetFont();
  // The size is set on a copy, so the comparison leaves m_Name's own font untouched if the held
  // picture is refused.
  font.SetSize(kTalkFontHeight, 0);
  CStringImage& held = *m_HeldName;
  // A picture is bound to the renderer of its making.
  if (held.GetImplementation()->GetKind() != m_Name.GetImplementation()->GetKind() || held.GetStyle() != kTalkStyle || held.GetColor() != m_Name.GetColor() || !held.GetFont()->SameAs(font) ||
      held.GetShadowOffset() != m_Name.GetShadowOffset() || held.GetShadowColor() != m_Name.GetShadowColor() ||
      held.GetShadowAlpha() != m_Name.GetShadowAlpha())
    return false;
  m_Name.Release();
  m_Name.Swap(held);
  return true;
}

void CMessageText::Update() {
  if (m_IconOn) StepWaitIcon(m_Icon.GetGrid().first, m_IconCounter, m_IconCell);
  m_Text.Update();
}

void CMessageText::Draw() {
  // The name goes as soon as the text begins to disappear, while the text and the icon stay until
  // the text is no longer visible.
  if (m_Text.IsVisible() && !m_Text.IsDisappearing() && m_Name.IsCreated())
    m_Name.Draw(kNameX, kNameY, 0xFFFFFFFFu);
  m_Text.Draw();
  if (m_Text.IsVisible() && m_IconOn) m_Icon.DrawCell(m_IconCell, 0, kIconX, kIconY, 0xFFFFFFFFu);
}
