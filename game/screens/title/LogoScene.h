// The two full-screen pictures of the start-up chain. The logo plays a short voice of one of
// seven characters and moves on to the notice on decide or cancel, or after 200 frames. The
// notice stays 400 frames on the first run whatever the input and then records that it was
// seen; on later runs decide or cancel leaves it at once. Neither reads input nor counts frames
// while a scene change or transition runs.
#pragma once

#include "engine/graphics/Image.h"
#include "game/shell/Scene.h"

class CPictureScene : public CScene {
 public:
  void Draw() override;

 protected:
  CImage m_Picture;
  int m_Counter = 0;
};

class CLogoScene : public CPictureScene {
 public:
  void Start() override;
  void Update() override;

  struct Voice {
    int switchIndex;  // in the settings' voice switches
    const char* file;
  };
  // Indexed by the roll of 0..6.
  static const Voice kVoices[7];
  static void PlayVoice(CGameMain* game, int roll);
};

class CNoticeScene : public CPictureScene {
 public:
  void Start() override;
  void Update() override;
};
