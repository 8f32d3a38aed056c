// Inner scene 19: the opening movie, "mov.pak", played once per new game in a video window over
// the game window. The frame loop stops presenting while it plays, the movie pauses while the
// window is inactive, and the cancel input skips it. Without Direct3D it is skipped.
#pragma once

#include "engine/foundation/SceneObject.h"
#include "engine/sound/MovieWindow.h"
#include "game/shell/GameMain.h"
#include "game/week/scene/InnerSceneOwner.h"

class CPlayData;

class CMovieScene : public CSceneObject, public CDeletable, public IFrameHook {
 public:
  explicit CMovieScene(IInnerSceneOwner* owner);
  ~CMovieScene() override;
  CMovieScene(const CMovieScene&) = delete;
  CMovieScene& operator=(const CMovieScene&) = delete;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void SaveState(CPlayData*) {}
  void LoadState(CPlayData*) {}
  void Refresh() {}

  // Called by the frame loop every frame, before it tests whether the window is active.
  void CheckActive();
  void OnFrame() override { CheckActive(); }

  bool IsFinished() const { return m_Finished != 0; }
  CMovieWindow& GetPlayer() { return m_Player; }

 private:
  void _End();

  IInnerSceneOwner* m_Owner;
  CMovieWindow m_Player;
  int32_t m_Finished = 0;
};
