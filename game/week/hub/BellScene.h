// The work hub of weeks 1 to 3: an inner scene of the main game screen (type 16) that runs the
// hub in a scene manager of its own. Its sub-scenes, by type: 0 the hub screen with its menu, 1
// to 8 the actions (work, time with a friend, help visit, training, the shop, part-time job,
// meal, letter), 9 to 17 black transit scenes that lead to types 0 to 8, and 18 the scene that
// ends the hub. The current type is kept in play-data int 33 so that a save taken inside an
// action comes back to it.
#pragma once

#include <array>
#include <memory>

#include "engine/graphics/PictureShelf.h"
#include "game/week/scene/NestedGameScene.h"

class CBellScene;
class CGameMain;
class CParamBlock;
class CTalkScene;

// The types of the hub's sub-scenes.
enum BellSceneType : int {
  kBellHub = 0,
  kBellWork = 1,
  kBellFriendTime = 2,
  kBellHelpVisit = 3,
  kBellTraining = 4,
  kBellShop = 5,
  kBellPartTimeJob = 6,
  kBellMeal = 7,
  kBellLetter = 8,
  kBellTransitFirst = 9,  // 9 + target
  kBellLeave = 18,
  kBellSceneTypeCount = 19,
};

// What every sub-scene of the hub shares: the container, and through it the main game screen.
class CBellSubScene : public CGameScene {
 public:
  void SetContainer(CBellScene* bell) { m_Bell = bell; }
  CBellScene* GetContainer() const { return m_Bell; }

 protected:
  IMainGameScreen* Screen() const;
  CTalkScene* Talk() const;
  CGameMain* Game() const;
  CPlayData& Data() const;
  CParamBlock& Params() const;
  // The container's manager runs a transition: no change may be asked for now.
  bool IsContainerBusy() const;

  CBellScene* m_Bell = nullptr;
};

// The pictures the hub screen and its popups read, kept while another screen has the hub's place
// (an action's, or the one a load makes) for the hub screen made after it, and, when the main
// game screen hands one keep to each hub it makes, from one week's hub to the next. Shared with
// the hub screens: the last of them may go after the container, as its scene manager ends.
struct CBellPictureKeep : CScreenPictureKeep<2> {};  // popup 1's and popup 2's

class CBellScene : public CNestedGameScene {
 public:

  // A keep of its own unless one is given.
  explicit CBellScene(std::shared_ptr<CBellPictureKeep> keep = nullptr);
  ~CBellScene() override;

  // A reset device may have lost the kept pictures: the shelf is emptied first.
  void Restore() override;
  // A load makes the hub screen twice in one frame, the start's and the load's own: the first
  // one's pictures go to the shelf for the second.
  void LoadState(CPlayData* data) override;

  // What a hub screen that went read, for the next one.
  CPictureShelf& GetPictureShelf() { return m_Keep->screen; }
  std::shared_ptr<CBellPictureKeep> ShareKeep() const { return m_Keep; }

 private:
  std::shared_ptr<CBellPictureKeep> m_Keep;
};

// The hub's sub-scenes by type: a table of makers; any other type makes none.
class CBellSceneFactory : public ISceneFactory {
 public:
  explicit CBellSceneFactory(CBellScene* bell) : m_Bell(bell) {}
  CSceneObject* Create(int type) override;
  void Destroy(CSceneObject* object) override;

 private:
  CBellScene* m_Bell;
};

// A black screen on the way to one sub-scene: clears the talk scene and fades on to the target.
class CBellTransit : public CBellSubScene {
 public:
  explicit CBellTransit(int target) : m_Target(target) {}
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  int GetTarget() const { return m_Target; }

 private:
  int m_Target;
};

// The end of the hub: music fades out and the main game screen goes back to the weekly flow.
class CBellLeave : public CBellSubScene {
 public:
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}

 private:
  int m_Counter = 0;
};

// The main game screen's inner scene of type 16.
std::unique_ptr<CGameScene> MakeBellScene(std::shared_ptr<CBellPictureKeep> keep = nullptr);
