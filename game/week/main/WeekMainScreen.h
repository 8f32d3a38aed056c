// The main game screen in full: the outer scene in which a play-through runs. It owns the play
// data (the shell's part), the talk scene every story event plays in, the choice menu of
// "select" events (beside the inner scenes, never among them), its own scene manager with the
// inner scene factory, the hint window and the slide-in panels. Each frame it follows the running event to its
// end and, while no inner scene is current, runs the weekly flow. Its own steps live in the play
// data, so a save taken at any moment comes back to the same scene, event and menu.
//
// The program installs it once at start (InstallMainGameScreen); the game object then makes the
// persistent screen (outer scene 19) and the replay screen (outer scene 20) of this kind.
#pragma once

#include "game/shell/data/PlayDataKeys.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/scene/SceneManager.h"
#include "game/shell/MainGameScreen.h"
#include "game/week/events/EventRunner.h"
#include "game/week/flow/FlowHost.h"
#include "game/week/flow/SlidePanels.h"
#include "game/week/flow/WeeklyFlow.h"
#include "game/week/home/HintWindow.h"
#include "game/week/scene/InnerSceneOwner.h"
#include "game/week/scene/GameScene.h"

struct CBellPictureKeep;
struct CRatPictureKeep;
class CChoiceMenu;
class CSoftScreenRenderer;
class CMainSceneFactory;
class CSceneAdapter;
class CTalkScene;

class CWeekMainScreen : public CMainGameScreen,
                       public IMainGameScreen,
                       public IEventHost,
                       public CGameFlowHost,
                       public IInnerSceneOwner {
 protected:
  // The scene's game object (the flow host keeps the same one).
  using CMainGameScreen::m_Game;

 public:
  static constexpr int kThumbnailWidth = 200;
  static constexpr int kThumbnailHeight = 150;

  CWeekMainScreen(CGameMain* game, int replay);
  ~CWeekMainScreen() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  void Reset() override;
  void SaveState(CSaveData* save) override;
  void RestoreState(CSaveData* save) override;
  ScreenshotResult SaveScreenshot(const std::string& path) override;

  void CreateTalkScene();
  void CreateChoiceMenu();
  void CreateSceneManager();

  // The main game screen as inner scenes see it.
  CGameMain* GetGameMain() override { return m_Game; }
  CPlayData* GetPlayData() override { return &m_PlayData; }
  CTalkScene* GetTalkScene() override { return m_Talk.get(); }
  void ChangeScene(int type, int transition, int frames) override;
  void ReturnToFlow() override;
  void FadeToBlankQuick() override { ChangeScene(1, 1, 30); }
  void FadeToBlankSlow() override { ChangeScene(1, 1, 120); }
  bool IsSceneChanging() override;
  bool StartEvent(int category, int number) override { return _Runner().StartEvent(category, number); }
  bool StartEventById(int id) override { return _Runner().StartEventById(id); }
  bool StartEventInContext(int id, int category, int number) override {
    return _Runner().StartEventInContext(id, category, number);
  }
  bool IsEventRunning() override;
  bool IsEventDefined(int category, int number) override { return _Runner().IsEventDefined(category, number); }
  const EventRecord* FindEvent(int category, int number) override { return _Runner().FindEvent(category, number); }
  const EventRecord* FindEventById(int id) override { return _Runner().FindEventById(id); }
  void ApplyEventFlagsById(int id) override { _Runner().ApplyEventFlagsById(id); }
  void ShowPanel(int n) override;
  void HideAllPanels() override { m_Panels.HideAll(); }
  void ShowPanelKept(int n) override;
  void DrawPanels() override { m_Panels.Draw(); }
  void SetCurrentEvent(const EventRecord* record) override { _Runner().SetCurrent(record); }
  void ChangeSceneAndUpdate(int type) override;
  bool IsReplay() override { return m_Replay != 0; }
  int GetScriptCounter() override { return m_ScriptCounter; }
  void SetScriptCounter(int counter) override { m_ScriptCounter = counter; }
  CTalkScene* GetPersistentTalkScene() override;

  // The event runner's side: the script into the talk scene (logged), the choice menu opened.
  bool RunScript(const std::string& path) override;
  void OpenChoiceMenu(int count, const std::string& picture) override;

  // The flow's screens' host: the talk scene's part here, the game object's from the base.
  void SuppressHintPanel(bool suppress) override;
  void ResetTalkScene() override;
  bool IsTalkSkipping() override;
  void DrawTalkThumbnail() override;

  // The movie's and the staff roll's owner.
  CGameMain* GetGame() override { return m_Game; }
  std::string GetLayerImagePath(int key) override;

  CSceneManager& GetInnerManager() { return *m_Manager; }
  // The current inner scene, or null.
  CGameScene* GetCurrentInnerScene() const;
  CSceneAdapter& GetChoiceScene() { return *m_ChoiceScene; }
  CChoiceMenu& GetChoiceMenu() { return *m_ChoiceMenu; }
  CSlidePanels& GetPanels() { return m_Panels; }
  const EventRecord* GetCurrentEvent() { return _Runner().GetCurrent(); }
  CHintWindow& GetHintWindow() { return m_HintWindow; }
  // The work hub's and the home's pictures, kept from one week's hub (one visit home) to the
  // next while this screen lives.
  const std::shared_ptr<CBellPictureKeep>& GetHubPictureKeep() const { return m_HubPictures; }
  const std::shared_ptr<CRatPictureKeep>& GetHomePictureKeep() const { return m_HomePictures; }
  // Whether no inner scene is current: the weekly flow's frames.
  bool IsFlowTurn() const;

 private:
  // The table is the game object's, loaded after this screen was made: the runner is made at
  // its first use.
  CEventRunner& _Runner();
  void _UpdateEvent();
  // The talk scene's hint panel: closed when the settings turn hints off, and stepped.
  void _UpdateHintPanel();
  // Viewer and script-tool modes: the script into inner scene 2 at once.
  void _PlayListed(const std::string& path);
  void _SetViewerParams();
  void _DrawForThumbnail();
  ScreenshotResult _SaveDirect3DScreenshot(const std::string& path);
  ScreenshotResult _SaveSoftScreenshot(CSoftScreenRenderer* renderer, const std::string& path);
  bool _IsChoiceOpen() const { return (m_PlayData.GetInt(pd::kChoiceOpen) & 0xFF) != 0; }
  void _ResetParts();

  std::optional<CEventRunner> m_Runner;
  std::unique_ptr<CTalkScene> m_Talk;
  std::unique_ptr<CSceneAdapter> m_ChoiceScene;
  CChoiceMenu* m_ChoiceMenu = nullptr;
  // The manager goes before the factory that gives its scenes back.
  std::unique_ptr<CMainSceneFactory> m_Factory;
  std::unique_ptr<CSceneManager> m_Manager;
  CSlidePanels m_Panels;
  CHintWindow m_HintWindow;
  std::shared_ptr<CBellPictureKeep> m_HubPictures;
  std::shared_ptr<CRatPictureKeep> m_HomePictures;
  CWeeklyFlow m_Flow;
  int32_t m_ScriptCounter = 0;
};

// Makes every main game screen of the program this full one; called once at start.
void InstallMainGameScreen();

// The persistent main game screen's talk scene, which a replay gives the stage back to and a
// replay's start clears; null while no full screen is made.
CTalkScene* PersistentTalkScene(CGameMain* game);
// Lends the talk scene what this layer knows: the running event's result report and the
// persistent screen's talk scene. Called once at start.
void InstallTalkSceneHooks();
