// The time-of-day backdrop layer (kind 4): the layered backdrop as a picture layer. Placement,
// effects and keys do not apply to it.
#pragma once

#include "game/scenario/layers/LayeredBackdrop.h"
#include "game/scenario/layers/TalkCgLayer.h"

class CTalkCgBackdrop : public CTalkCgEffectLayer {
 public:
  void Update() override { m_Backdrop.Update(); }
  void Draw() override { m_Backdrop.Draw(); }

  void SetPosition(int, int) override {}
  void SetScale(float, float, int, int) override {}
  void SetRotation(int, int, int) override {}
  void SetAlpha(int) override {}
  POINT GetPosition() override { return POINT{0, 0}; }
  void GetScale(float*, float*, POINT*) override {}
  void GetRotation(int*, POINT*) override {}
  int GetAlpha() override { return 0; }
  SIZE GetSize() override { return SIZE{0, 0}; }
  bool DrawSmall() override {
    Draw();
    return true;
  }
  bool CoversScreen() override { return m_Backdrop.CoversScreen(); }

  void Release() override { m_Backdrop.Release(); }
  bool IsLoaded() override { return m_Backdrop.IsLoaded(); }
  void SetShowEffect(int, int) override {}
  void SetHideEffect(int, int) override {}
  void Show() override {}
  void ShowNow() override {}
  void Hide() override {}
  void HideNow() override {}
  void ClearKeys() override {}
  void ParseKeyText(const std::string&, POINT*, int*, float*, float*, POINT*, int*, POINT*) override {}
  void SetKeyText(const std::string&) override {}
  void StartKeys(bool) override {}
  void StopKeys() override {}
  bool IsKeyPlaying() override { return false; }

  // Morning, evening or night; true when the background loaded.
  bool Load(int type) { return m_Backdrop.Load(type); }
  CLayeredBackdrop& GetBackdrop() { return m_Backdrop; }

 private:
  CLayeredBackdrop m_Backdrop;
};
