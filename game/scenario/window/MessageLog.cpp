/*
 * Keeps the lines said and renders one of them as a name image and a text sprite. ShowEntry builds
 * the record that m_Index names, so the index must be set first. Update and Draw do nothing until
 * the log is set open, which ShowEntry does not do itself.
 */
#include "game/scenario/window/MessageLog.h"

#include "engine/effects/Font.h"
#include "game/scenario/window/MessageText.h"

namespace {
constexpr D3DCOLOR kLogColour = 0xFFFFFF00u;
}  // namespace

CMessageLog::~CMessageLog() = default;

void CMessageLog::Add(const TalkRecord& record) {
  m_Records.push_front(record);
  while (m_Records.size() > kCapacity) m_Records.pop_back();
}

const TalkRecord* CMessageLog::GetRecord(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_Records.size()) return nullptr;
  return &m_Records[static_cast<size_t>(index)];
}

void CMessageLog::ClearShown() {
  m_Name.Release();
  m_Text.Clear();
}

// What was shown is released before the lookup, so an index without a record leaves nothing on
// display.
bool CMessageLog::ShowEntry() {
  ClearShown();
  const TalkRecord* record = GetRecord(m_Index);
  if (record == nullptr) return false;
  RenderTalkName(m_Name, record->name, kLogColour);
  m_Text.GetFont()->SetSize(22, 0);
  m_Text.SetColor(kLogColour);
  m_Text.SetCharsPerLine(64);
  m_Text.SetLineGap(2);
  m_Text.SetCharGap(0);
  m_Text.SetRenderStyle(8);
  m_Text.SetPosition(CMessageText::kTextX, CMessageText::kTextY);
  m_Text.SetText(record->text);
  m_Text.ShowNow();
  return true;
}

void CMessageLog::Update() {
  if (m_Open) m_Text.Update();
}

void CMessageLog::Draw() {
  if (!m_Open) return;
  if (m_Name.IsCreated()) m_Name.Draw(CMessageText::kNameX, CMessageText::kNameY, 0xFFFFFFFFu);
  m_Text.Draw();
}
