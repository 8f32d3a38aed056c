/*
 * Drives one script through the interpreter, being itself the scene that the translators act on.
 * OpenScript loads it and Update runs it until Execute returns false, which marks the script read
 * to its end. Until a load succeeds, and again after the end, m_Ended makes Update do nothing.
 */
#include "game/scenario/script/ScriptPlayer.h"

#include "engine/foundation/DebugLog.h"
#include "game/scenario/script/ReadRangeTable.h"
#include "game/scenario/script/ScriptToolLink.h"
#include "game/shell/GameMain.h"

// The control keeps a pointer to the factory, so m_Factory must stay declared before m_Control: it
// is then made first and destroyed last.
CScriptPlayer::CScriptPlayer(CGameMain* game) : m_Game(game), m_Factory(this), m_Control(&m_Factory) {}

CScriptPlayer::~CScriptPlayer() = default;

bool CScriptPlayer::OpenScript(const std::string& path) {
  // Reported before loading, so the tool also learns of a path that fails to open.
  GetScriptToolLink().SetScriptPath(path);
  m_Ended = !m_Control.LoadScript(path.c_str());
  if (m_Ended) DebugPrintf("CScriptPlayer::OpenScript() スクリプトを開けませんでした。<%s>", path.c_str());
  return !m_Ended;
}

void CScriptPlayer::Update() {
  if (m_Ended) return;
  uint32_t lastId = 0;
  if (m_Control.Execute(&lastId)) return;
  m_Ended = true;
  if (IReadTextRecord* record = GetReadTextRecord()) record->MarkScriptRead(m_Control.GetFileName(), true);
}

std::vector<std::string> CScriptPlayer::GetToolScripts() {
  CScriptToolLink& link = GetScriptToolLink();
  std::vector<std::string> scripts;
  if (!link.IsToolMode()) return scripts;
  // Scripts on the command line win over the path in the shared block.
  if (!link.HasScriptArguments()) {
    scripts.push_back(link.GetToolScriptPath());
    return scripts;
  }
  for (int i = 0, count = link.CountScriptArguments(); i < count; ++i) scripts.push_back(link.GetScriptArgument(i));
  return scripts;
}

IReadTextRecord* CScriptPlayer::GetReadTextRecord() {
  return m_Game != nullptr ? m_Game->GetReadTextRecord() : nullptr;
}

void InstallScriptServices() {
  CGameMain::SetReadTextRecordMaker(
      []() -> std::unique_ptr<IReadTextRecord> { return std::make_unique<CReadRangeTable>(); });
  // Asked afresh at each query, so CheckCommandLine may still turn tool mode on after this call.
  CGameMain::SetToolModeQuery([] { return GetScriptToolLink().IsToolMode(); });
  CMainGameScreen::SetScriptPlayerMaker(
      [](CGameMain* game) -> std::unique_ptr<IScriptPlayer> { return std::make_unique<CScriptPlayer>(game); });
}
