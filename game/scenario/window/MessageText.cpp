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
  m_IconCell = 0;
  m_IconCounter = 0;
}

void CMessageText::SetMessage(const std::string& name, const std::string& text) {
  m_Name.Release();
  m_Text.Clear();
  RenderTalkName(m_Name, name, m_Name.GetColor());
  m_Text.SetRenderStyle(kTalkStyle);
  m_Text.SetPosition(kTextX, kTextY);
  m_Text.SetText(text);
}

void CMessageText::Update() {
  if (m_IconOn) StepWaitIcon(m_Icon.GetGrid().first, m_IconCounter, m_IconCell);
  m_Text.Update();
}

void CMessageText::Draw() {
  if (m_Text.IsVisible() && !m_Text.IsDisappearing() && m_Name.IsCreated())
    m_Name.Draw(kNameX, kNameY, 0xFFFFFFFFu);
  m_Text.Draw();
  if (m_Text.IsVisible() && m_IconOn) m_Icon.DrawCell(m_IconCell, 0, kIconX, kIconY, 0xFFFFFFFFu);
}
