// What the movie scene and the staff roll ask of the main game screen whose inner scenes they
// are: the game object, handing control back to the weekly flow, the slow fade to the blank
// scene, whether its scene manager is changing scenes, and the talk scene's hint panel and
// recorded picture layers. The main game screen implements it; tests give their own.
#pragma once

#include <string>

class CGameMain;

class IInnerSceneOwner {
 public:
  virtual CGameMain* GetGame() = 0;
  // Back to the weekly flow (inner scene type 0, no transition).
  virtual void ReturnToFlow() = 0;
  // The blank scene with transition 1 over 120 frames.
  virtual void FadeToBlankSlow() = 0;
  virtual bool IsSceneChanging() = 0;
  // The talk scene's hint panel closed and kept closed (true), or free again.
  virtual void SuppressHintPanel(bool suppress) = 0;
  // The image path the talk scene's saved layer list holds for a layer key; empty without one.
  virtual std::string GetLayerImagePath(int key) = 0;

 protected:
  ~IInnerSceneOwner() = default;
};
