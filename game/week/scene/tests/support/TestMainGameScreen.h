// The main game screen as inner scenes see it, for their tests: a real talk scene on a headless
// game, a real event runner over the table the test gives (or none), and every scene change,
// panel and choice menu recorded instead of carried out.
//
//   CHeadlessGame host;
//   CTestMainGameScreen screen(host);
//   CMyScene scene;
//   scene.SetOwner(&screen);
//   scene.Start();
//   scene.Update();
//   EXPECT_EQ(screen.changes.back(), (CTestMainGameScreen::Change{0, 0, 0}));  // back to the flow
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/week/events/EventRunner.h"
#include "game/week/scene/GameScene.h"

class CHeadlessGame;
class CEventTable;

class CTestMainGameScreen : public IMainGameScreen, private IEventHost {
 public:
  struct Change {
    int type;
    int transition;
    int frames;
    bool operator==(const Change&) const = default;
  };

  // table may be null: no event is ever found.
  explicit CTestMainGameScreen(CHeadlessGame& host, CEventTable* table = nullptr);
  ~CTestMainGameScreen();

  CGameMain* GetGameMain() override;
  CPlayData* GetPlayData() override;
  CTalkScene* GetTalkScene() override { return m_Talk.get(); }
  void ChangeScene(int type, int transition, int frames) override;
  void ReturnToFlow() override { ChangeScene(0, 0, 0); }
  void FadeToBlankQuick() override { ChangeScene(1, 1, 30); }
  void FadeToBlankSlow() override { ChangeScene(1, 1, 120); }
  bool IsSceneChanging() override { return changing; }
  bool StartEvent(int category, int number) override { return m_Runner.StartEvent(category, number); }
  bool StartEventById(int id) override { return m_Runner.StartEventById(id); }
  bool StartEventInContext(int id, int category, int number) override {
    return m_Runner.StartEventInContext(id, category, number);
  }
  bool IsEventRunning() override;
  bool IsEventDefined(int category, int number) override { return m_Runner.IsEventDefined(category, number); }
  const EventRecord* FindEvent(int category, int number) override { return m_Runner.FindEvent(category, number); }
  const EventRecord* FindEventById(int id) override { return m_Runner.FindEventById(id); }
  void ApplyEventFlagsById(int id) override { m_Runner.ApplyEventFlagsById(id); }
  void SetCurrentEvent(const EventRecord* record) override { m_Runner.SetCurrent(record); }
  void ShowPanel(int n) override { panels.push_back(n); }
  bool RunScript(const std::string& path) override;
  // Recorded as a change {type, -1, -1}.
  void ChangeSceneAndUpdate(int type) override;
  bool IsReplay() override { return replay; }
  int GetScriptCounter() override { return scriptCounter; }
  void SetScriptCounter(int counter) override { scriptCounter = counter; }
  // Counted; the play data and the talk scene are reset as the screen's Reset does.
  void Reset() override;
  CTalkScene* GetPersistentTalkScene() override { return persistentTalk; }
  void HideAllPanels() override {
    keptPanels.push_back(-1);
    ++panelsHidden;
  }
  void ShowPanelKept(int n) override {
    keptPanels.push_back(n);
    stayingPanels.push_back(n);
  }
  void DrawPanels() override { ++panelDraws; }
  const EventRecord* GetCurrentEvent() const { return m_Runner.GetCurrent(); }

  // One frame of the screen's own work: the talk scene, then the event runner.
  void Step();

  std::vector<Change> changes;
  std::vector<int> panels;
  std::vector<int> keptPanels;        // -1 for every panel hidden, else the panel kept shown
  int panelDraws = 0;
  int panelsHidden = 0;              // HideAllPanels calls
  std::vector<int> stayingPanels;    // ShowPanelKept calls
  std::vector<std::string> scripts;   // every script handed to the talk scene
  std::vector<std::string> menus;     // "count picture" of every choice menu opened
  bool changing = false;
  bool replay = false;
  int scriptCounter = 0;
  int resets = 0;
  CTalkScene* persistentTalk = nullptr;

 private:
  void OpenChoiceMenu(int count, const std::string& picture) override;

  CHeadlessGame& m_Host;
  std::unique_ptr<CTalkScene> m_Talk;
  CEventRunner m_Runner;
};
