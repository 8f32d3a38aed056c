// The base of the main game screen's inner scenes (the weekly cycle's screens: calendar card,
// report, happening, food, letter, work hub, home, event runners, staff roll, movie) and the
// main game screen as they see it. The screen owns them through its own scene manager; each one
// hands control back to the weekly flow when it is done.
#pragma once

#include <string>

#include "engine/foundation/SceneObject.h"

class CGameMain;
class CPlayData;
class CTalkScene;
struct EventRecord;

// The main game screen's operations that inner scenes use. Every change of the inner scene
// writes the new type into PD[1] before it queues the change.
class IMainGameScreen {
 public:
  virtual CGameMain* GetGameMain() = 0;
  virtual CPlayData* GetPlayData() = 0;
  virtual CTalkScene* GetTalkScene() = 0;

  // The inner scene becomes type (0 = none: back to the flow) with the transition (0 none,
  // 1 fade) over the frames.
  virtual void ChangeScene(int type, int transition, int frames) = 0;
  virtual void ReturnToFlow() = 0;
  // To the blank scene with a fade of 30 (quick) or 120 (slow) frames.
  virtual void FadeToBlankQuick() = 0;
  virtual void FadeToBlankSlow() = 0;
  // The inner manager runs a transition.
  virtual bool IsSceneChanging() = 0;

  // Story events: started only through the screen, whose runner follows them to their end.
  virtual bool StartEvent(int category, int number) = 0;
  virtual bool StartEventById(int id) = 0;
  virtual bool StartEventInContext(int id, int category, int number) = 0;
  // An event is current, or the talk scene's script has not ended.
  virtual bool IsEventRunning() = 0;
  // These only look: nothing is started or recorded.
  virtual bool IsEventDefined(int category, int number) = 0;
  virtual const EventRecord* FindEvent(int category, int number) = 0;
  virtual const EventRecord* FindEventById(int id) = 0;
  virtual void ApplyEventFlagsById(int id) = 0;
  // The current event named without starting it (null: none), as the letter screen does while
  // it shows a letter's result text alone.
  virtual void SetCurrentEvent(const EventRecord* record) = 0;

  // Slide-in panel n shown alone for 120 frames.
  virtual void ShowPanel(int n) = 0;
  // The panels as the home screen keeps them: every panel slides out; panel n slides in alone
  // and stays; the panels drawn where the screen places them among its own pictures.
  virtual void HideAllPanels() = 0;
  virtual void ShowPanelKept(int n) = 0;
  virtual void DrawPanels() = 0;

  // What the weekly flow needs besides: the script played directly (logged first), the change
  // to an inner scene without a transition with the inner manager updated at once (so the scene
  // exists and has started), the replay flag given at construction, the index of the script
  // played in the viewer and script-tool modes, the new-game reset, and the talk scene of the
  // persistent screen a replay returns to (null when there is none).
  virtual bool RunScript(const std::string& path) = 0;
  virtual void ChangeSceneAndUpdate(int type) = 0;
  virtual bool IsReplay() = 0;
  virtual int GetScriptCounter() = 0;
  virtual void SetScriptCounter(int counter) = 0;
  virtual void Reset() = 0;
  virtual CTalkScene* GetPersistentTalkScene() = 0;

 protected:
  ~IMainGameScreen() = default;
};

class CGameScene : public CSceneObject, public CDeletable {
 public:
  CGameScene() = default;
  CGameScene(const CGameScene&) = delete;
  CGameScene& operator=(const CGameScene&) = delete;
  ~CGameScene() override;

  // The scene's own progress written into a play data being saved (a copy), and read back
  // after a load.
  virtual void SaveState(CPlayData* data);
  virtual void LoadState(CPlayData* data);
  // The scene as it is to appear in a save thumbnail.
  virtual void Refresh();

  // Set by whoever makes the scene, right after construction.
  void SetOwner(IMainGameScreen* owner) { m_Owner = owner; }
  IMainGameScreen* GetOwner() const { return m_Owner; }

 protected:
  IMainGameScreen* m_Owner = nullptr;
};
