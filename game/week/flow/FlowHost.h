// What the flow's screens (the choice menu, the date card) ask of the main game screen that owns
// them: its play data and inner scene changes, the parts of its talk scene they touch, and the
// game object's input, system sounds and menu backdrop. The main game screen answers for itself
// and its talk scene; CGameFlowHost answers the game object's part from a CGameMain.
#pragma once

#include "engine/foundation/SceneObject.h"

class CGameMain;
class CPlayData;

class IFlowHost {
 public:
  // The play-through's data the screens read and write (never null while a screen runs).
  virtual CPlayData* GetPlayData() = 0;
  // The inner scene manager changes scenes or runs a transition.
  virtual bool IsSceneChanging() = 0;
  // To the blank scene with a fade of 30 frames, which then hands back to the flow.
  virtual void FadeToBlankQuick() = 0;

  // The talk scene: its hint panel closed and kept closed (true) or free again (false); its
  // reset (window, script, layers, every sound but music channel 0); whether it skips this
  // frame; and its save-thumbnail picture (layers small, then the talk window).
  virtual void SuppressHintPanel(bool suppress) = 0;
  virtual void ResetTalkScene() = 0;
  virtual bool IsTalkSkipping() = 0;
  virtual void DrawTalkThumbnail() = 0;

  // The game object: this frame's press edges, a key held down, the pointer in screen pixels,
  // the select and decide sounds, and the shared menu backdrop with its user count.
  virtual bool IsDecidePressed() = 0;
  virtual bool IsCancelPressed() = 0;
  virtual bool IsKeyHeld(int virtualKey) = 0;
  virtual void GetPointer(int* x, int* y) = 0;
  virtual void PlaySelectSe() = 0;
  virtual void PlayDecideSe() = 0;
  virtual void AcquireMenuBackdrop(bool firstSwitch, bool bands) = 0;
  virtual void ReleaseMenuBackdrop() = 0;
  virtual void UpdateMenuBackdrop() = 0;
  virtual void DrawMenuBackdrop() = 0;

  virtual ~IFlowHost() = default;
};

// The game object's part of the host, forwarded to a CGameMain; the main game screen derives
// from it and adds its own part.
class CGameFlowHost : public IFlowHost {
 public:
  explicit CGameFlowHost(CGameMain* game) : m_Game(game) {}

  bool IsDecidePressed() override;
  bool IsCancelPressed() override;
  bool IsKeyHeld(int virtualKey) override;
  void GetPointer(int* x, int* y) override;
  void PlaySelectSe() override;
  void PlayDecideSe() override;
  void AcquireMenuBackdrop(bool firstSwitch, bool bands) override;
  void ReleaseMenuBackdrop() override;
  void UpdateMenuBackdrop() override;
  void DrawMenuBackdrop() override;

  CGameMain* GetGame() const { return m_Game; }
  void SetGame(CGameMain* game) { m_Game = game; }

 private:
  CGameMain* m_Game;
};

// The base of the flow's screens as inner scenes: the scene interface, deletable through its
// second base, the owning host (set by whoever makes the scene, right after construction), and
// the three slots of an inner scene after the destructor: its progress written into a play data
// being saved, read back after a load, and its picture for a save thumbnail.
class CFlowScene : public CSceneObject, public CDeletable {
 public:
  CFlowScene() = default;
  CFlowScene(const CFlowScene&) = delete;
  CFlowScene& operator=(const CFlowScene&) = delete;
  ~CFlowScene() override;

  virtual void SaveState(CPlayData* data);
  virtual void LoadState(CPlayData* data);
  virtual void Refresh();

  void SetHost(IFlowHost* host) { m_Host = host; }
  IFlowHost* GetHost() const { return m_Host; }

 protected:
  IFlowHost* m_Host = nullptr;
};
