// The numbered panels in the top-left corner of the main game screen: the calendar header (a
// frame with the school year, month and week as numerals) with a picture of the panel's own.
// A panel slides in from above and to the left while fading in, stays, and slides out when
// asked or when its countdown runs out. Only the panels of the work hub (1), the home screen
// (9), the monthly report (20) and the food sending (22) have pictures and show; every other
// number is accepted and does nothing. The main game screen ticks them every frame and draws
// them over the talk scene.
#pragma once

#include <array>
#include <cstdint>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/CellImage.h"

class CPlayData;

class CSlidePanels {
 public:
  enum State : int { kHidden = 0, kSlidingIn = 1, kShown = 2, kSlidingOut = 3 };
  static constexpr int kPanelCount = 23;
  static constexpr int kLabelCount = 3;
  static constexpr int kSlideFrames = 20;

  // The calendar is read from the given play data (the persistent main game screen's, also
  // for a replay's screen); none reads as a calendar not yet begun.
  explicit CSlidePanels(const CPlayData* calendar = nullptr);
  ~CSlidePanels();
  CSlidePanels(const CSlidePanels&) = delete;
  CSlidePanels& operator=(const CSlidePanels&) = delete;

  void SetCalendar(const CPlayData* calendar) { m_Calendar = calendar; }

  void Show(int n);
  void Hide(int n);
  void HideAll();
  void SetCountdown(int n, int frames);
  // Every panel hidden at once, without sliding out; the countdowns stay.
  void ResetAll();
  bool IsAnyShown() const;
  void Tick();
  void Draw();

  // Whether panel n shows at all (has a picture of its own).
  static bool HasPicture(int n);

  int GetState(int n) const { return _Valid(n) ? m_States[n] : kHidden; }
  int GetCountdown(int n) const { return _Valid(n) ? m_Countdowns[n] : -1; }
  int GetSlideX(int n) const { return _Valid(n) ? m_SlideX[n].GetValue() : 0; }
  int GetSlideY(int n) const { return _Valid(n) ? m_SlideY[n].GetValue() : 0; }
  int GetFade(int n) const { return _Valid(n) ? m_Fades[n].GetValue() : 0; }

 private:
  static bool _Valid(int n) { return n >= 0 && n < kPanelCount; }
  int _FrameHeight();

  const CPlayData* m_Calendar;
  CImage m_Frame;
  CImage m_Labels[kLabelCount];
  CImage m_NumeralSheet;
  CCellImage m_Numerals;
  std::array<CImage, kPanelCount> m_Pictures;
  std::array<int32_t, kPanelCount> m_States{};
  std::array<int32_t, kPanelCount> m_Countdowns{};
  std::array<CLinearInterpolator, kPanelCount> m_Fades;
  std::array<CAccelInterpolator, kPanelCount> m_SlideX;
  std::array<CAccelInterpolator, kPanelCount> m_SlideY;
};
