// The main game screen as the movie scene and the staff roll see it, recording what they ask.
#pragma once

#include <string>

#include "game/week/scene/InnerSceneOwner.h"

class TestOwner : public IInnerSceneOwner {
 public:
  explicit TestOwner(CGameMain* game) : game(game) {}
  CGameMain* GetGame() override { return game; }
  void ReturnToFlow() override { ++returns; }
  void FadeToBlankSlow() override { ++fades; }
  bool IsSceneChanging() override { return changing; }
  void SuppressHintPanel(bool suppress) override { hintSuppressed = suppress; }
  std::string GetLayerImagePath(int key) override { return key == 100 ? layer100 : std::string(); }

  CGameMain* game;
  int returns = 0;
  int fades = 0;
  bool changing = false;
  bool hintSuppressed = false;
  std::string layer100;
};
