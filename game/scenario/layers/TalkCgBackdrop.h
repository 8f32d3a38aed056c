// The time-of-day backdrop layer (kind 4): the layered backdrop as a picture layer. Placement,
// effects and keys do not apply to it.
#pragma once

#include "game/scenario/layers/LayeredBackdrop.h"
#include "game/scenario/layers/TalkCgLayer.h"

class CTalkCgBackdrop : public CTalkCgEffectLayer {
 public:
  void Update() override { m_Backdrop.Update(); }
  void Draw() override { m_Backdrop.Draw(); }

  bool DrawSmall() override {
    Draw();
    return true;
  }
  bool CoversScreen() override { return m_Backdrop.CoversScreen(); }

  void Release() override { m_Backdrop.Release(); }
  bool IsLoaded() override { return m_Backdrop.IsLoaded(); }

  // Morning, evening or night; true when the background loaded.
  bool Load(int type) { return m_Backdrop.Load(type); }
  CLayeredBackdrop& GetBackdrop() { return m_Backdrop; }

 private:
  CLayeredBackdrop m_Backdrop;
};
