// The main game screen's small inner scenes: the blank screen that hands back to the flow once
// the fade that brought it has ended, the talk scene on its own while an event chain plays, and
// a picture shown until a click.
#pragma once

#include "engine/graphics/Image.h"
#include "game/week/scene/GameScene.h"

// Type 1.
class CBlankScene : public CGameScene {
 public:
  void Update() override;
  void Draw() override;
  void Refresh() override { Draw(); }
};

// Type 2: stays while the chain goes on (a continuation opens the next script before it looks)
// and leaves in the first frame in which the last script has ended and no event is current.
class CScriptPlaybackScene : public CGameScene {
 public:
  static constexpr int kType = 2;

  void Update() override;
  void Draw() override;
  void Restore() override;
  void Refresh() override;
};

// Type 18.
class CClickCardScene : public CGameScene {
 public:
  static constexpr const char* kPicture = "obj\\w000_002.bmp";

  void Start() override;
  void Update() override;
  void Draw() override;

  CImage& GetImage() { return m_Image; }

 private:
  CImage m_Image;
};
