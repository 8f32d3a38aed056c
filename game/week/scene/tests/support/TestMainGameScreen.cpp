/*
 * A test screen that writes scene changes to the play data and to public lists, while scripts and
 * events run in a real talk scene and event runner. Step advances those two.
 */
#include "game/week/scene/tests/support/TestMainGameScreen.h"

#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"

CTestMainGameScreen::CTestMainGameScreen(CHeadlessGame& host, CEventTable* table)
    : m_Host(host),
      m_Talk(std::make_unique<CTalkScene>(&host.Game(), nullptr, false)),
      m_Runner(table, &host.PlayData(), this) {
  // As the week's screen names its event to its talk scene.
  m_Talk->SetCurrentEventSource([this]() -> std::optional<TalkCurrentEvent> {
    const EventRecord* event = m_Runner.GetCurrent();
    return event != nullptr ? std::optional<TalkCurrentEvent>({event->id, event}) : std::nullopt;
  });
}

CTestMainGameScreen::~CTestMainGameScreen() = default;

CGameMain* CTestMainGameScreen::GetGameMain() { return &m_Host.Game(); }

CPlayData* CTestMainGameScreen::GetPlayData() { return &m_Host.PlayData(); }

void CTestMainGameScreen::ChangeScene(int type, int transition, int frames) {
  m_Host.PlayData().SetInt(pd::kInnerScene, type);
  changes.push_back({type, transition, frames});
}

void CTestMainGameScreen::ChangeSceneAndUpdate(int type) {
  m_Host.PlayData().SetInt(pd::kInnerScene, type);
  // The -1 values set this apart from a ChangeScene without a transition, which records 0 and 0.
  changes.push_back({type, -1, -1});
}

void CTestMainGameScreen::Reset() {
  // Only the game's state is reset; the recorded lists stay for the test to read.
  ++resets;
  m_Host.PlayData().Reset();
  m_Talk->ResetAll();
  m_Runner.Clear();
}

// Either one is enough: a script played by RunScript counts even when no event is current.
bool CTestMainGameScreen::IsEventRunning() { return m_Runner.GetCurrent() != nullptr || !m_Talk->IsScriptEnded(); }

void CTestMainGameScreen::Step() {
  m_Talk->UpdateFrame();
  // Runs after the talk scene, so a script that ends in this frame is reported to the runner in
  // the same frame.
  m_Runner.Update(m_Talk->IsScriptEnded(), true);
}

bool CTestMainGameScreen::RunScript(const std::string& path) {
  // Recorded before opening, so a path that fails to open is listed too.
  scripts.push_back(path);
  return m_Talk->OpenScript(path);
}

void CTestMainGameScreen::OpenChoiceMenu(int count, const std::string& picture) {
  // A count of 3 with the picture "menu" is recorded as "3 menu".
  menus.push_back(std::to_string(count) + " " + picture);
}
