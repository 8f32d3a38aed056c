// The outer scene factory: the game object's scene manager asks it for a scene by type when it
// enters one and gives the scene back when it leaves. The screens live in areas above the
// shell, so each registers how its scene is made (at program start, before the game runs);
// a type with no maker, 0 and anything above 29 included, yields null.
#pragma once

#include "engine/foundation/scene/SceneManager.h"

class CGameMain;
class CScene;

enum OuterSceneType {
  kSceneQuit = 1,
  kSceneBoot = 2,
  kSceneLogo = 3,
  kSceneNotice = 4,
  kScenePause = 5,
  kSceneTitle = 6,
  kSceneTitleMenu = 7,
  kSceneSave = 8,
  kSceneLoad = 9,
  kSceneSaveClearData = 10,
  kSceneLoadClearData = 11,
  kSceneCgGallery = 12,
  kSceneCgView = 13,
  kSceneReplayGallery = 14,
  kSceneMusicRoom = 15,
  kSceneConfig = 16,
  kSceneHelp = 17,
  kSceneEnd = 18,
  kSceneMainGame = 19,
  kSceneReplayGame = 20,
  kSceneStartGame = 21,
  kSceneStartReplay = 22,
  kSceneResumeGame = 23,
  kScenePlayerStatus = 24,
  kSceneHeroineStatus = 25,
  kSceneLetterTest = 26,
  kSceneBalloonSample = 29,
  kOuterSceneTypeCount = 30,
};

// Makes a new scene of one type, or null.
using OuterSceneMaker = CScene* (*)();

class CSceneFactory : public ISceneFactory {
 public:
  CSceneFactory() = default;
  ~CSceneFactory() override;

  void SetOwner(CGameMain* game) { m_Game = game; }
  // Type 19 hands out the game object's persistent main game screen and counts one more user.
  CSceneObject* Create(int type) override;
  // The persistent screen only counts one user fewer; any other scene is deleted.
  void Destroy(CSceneObject* object) override;

  // For types 2 to 18 and 24 to 29; false (one log line) for any other type. Not thread-safe:
  // registered once before the game thread starts.
  static bool SetMaker(int type, OuterSceneMaker maker);

 private:
  CScene* _Make(int type);

  CGameMain* m_Game = nullptr;
};
