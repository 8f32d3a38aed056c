// The visit home of the fourth week: an inner scene of the main game screen (type 17) that runs
// the home screen, the five home actions, the black transit scenes that lead to them and the
// scene that ends the visit, in a scene manager of its own. The home type is kept in PD[49], so
// a game saved inside an action comes back to it.
#pragma once

#include <memory>

#include "engine/graphics/PictureShelf.h"
#include "game/week/scene/NestedGameScene.h"

class CTalkScene;

// The pictures the home screen and its three popups read, kept while an action has the home
// screen's place for the home screen made after it, and, when the main game screen hands one
// keep to each visit, from one visit to the next. Shared with the home screens: the last of them
// may go after the container, as its scene manager ends.
struct CRatPictureKeep : CScreenPictureKeep<3> {};

class CRatHomeScene : public CNestedGameScene {
 public:
  // The talk scene's sound group of the music, and the fade the home's scenes stop it with.
  static constexpr int kMusicGroup = 0;
  static constexpr int kMusicFadeMs = 800;
  // Home types.
  enum Type : int {
    kScreen = 0,
    kHousework = 1,
    kOuting = 2,
    kRoomPlay = 3,
    kRelax = 4,
    kNursing = 5,
    kFirstTransit = 6,  // 6..11 lead to types 0..5
    kLeave = 12,
    kTypeCount = 13,
  };

  // A keep of its own unless one is given.
  explicit CRatHomeScene(std::shared_ptr<CRatPictureKeep> keep = nullptr);
  ~CRatHomeScene() override;

  // A reset device may have lost the kept pictures: the keep is emptied first.
  void Restore() override;

  // Null without an owner.
  CTalkScene* GetTalkScene() const;
  std::shared_ptr<CRatPictureKeep> ShareKeep() const { return m_Keep; }

 private:
  std::shared_ptr<CRatPictureKeep> m_Keep;
};

// Makes the home scenes by the table of home types; every scene gets the container and the
// container's owner.
class CRatHomeSceneFactory : public ISceneFactory {
 public:
  explicit CRatHomeSceneFactory(CRatHomeScene* container) : m_Container(container) {}
  CSceneObject* Create(int type) override;
  void Destroy(CSceneObject* scene) override;

 private:
  CRatHomeScene* m_Container;
};

// A black screen between the home screen and an action: the stage is cleared, then the target
// fades in.
class CRatHomeTransit : public CGameScene {
 public:
  CRatHomeTransit(CRatHomeScene* container, int target) : m_Container(container), m_Target(target) {}
  void Start() override;
  void Update() override;
  void Draw() override;
  int GetTarget() const { return m_Target; }

 private:
  CRatHomeScene* m_Container;
  int m_Target;
};

// Ends the visit: the music fades out and the main game screen goes back to the weekly flow,
// asked once.
class CRatHomeLeave : public CGameScene {
 public:
  explicit CRatHomeLeave(CRatHomeScene* container) : m_Container(container) {}
  void Start() override;
  void Update() override;
  void Draw() override;
  int GetCounter() const { return m_Counter; }

 private:
  CRatHomeScene* m_Container;
  int m_Counter = 0;
};

// The main game screen's inner scene 17.
std::unique_ptr<CGameScene> MakeRatHomeScene(std::shared_ptr<CRatPictureKeep> keep = nullptr);
