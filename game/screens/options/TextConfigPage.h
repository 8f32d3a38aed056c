// Page 1 of the options screen: text speed, auto-advance wait and message window opacity as
// sliders, the skip mode and auto mode switches, and a live sample: a message window with the
// heroine's name and four lines revealed at the chosen speed and advanced after the chosen
// wait, the window drawn at the chosen opacity.
#pragma once

#include <array>

#include "engine/effects/StringImage.h"
#include "engine/effects/TextSprite.h"
#include "game/screens/options/ConfigPage.h"

// How a text speed 0..100 reveals a line: frames between one character and the next, and the
// length of each character's fade (0 and 0: the whole line at once).
struct RevealPace {
  int appearDelay;
  int fadeFrames;
};
RevealPace RevealPaceOf(int textSpeed);
// Reveal steps the sample runs per frame at the speed.
int RevealStepsPerFrame(int textSpeed);

class CTextConfigPage : public CConfigPage {
 public:
  static constexpr int kSwitchButtons = 4;
  static constexpr int kArrows = 6;
  static constexpr int kSampleLines = 4;
  enum Slider { kTextSpeed, kAutoWait, kOpacity };

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Refresh() override;
  void OnDefaults() override;
  void SlideIn() override;
  void SlideOut() override;
  // Takes the sample line down; the next one comes at the new speed.
  void ApplySampleSpeed();

  CButtonBase& GetSwitch(int k) { return m_Switches[static_cast<size_t>(k)]; }
  CButtonBase& GetArrow(int k) { return m_Arrows[static_cast<size_t>(k)]; }
  CTextSprite& GetSample() { return m_Sample; }
  // The index of the line shown next (0..3).
  int GetNextLine() const { return m_NextLine; }
  int GetWindowSlide() const { return m_WindowSlide.GetValue(); }
  static const char* SampleLine(int index);

 private:
  void _UpdateBars(int x, int y);
  void _UpdateSample();
  void _ShowNextLine();

  CImage m_Panel;
  CImage m_Window;
  CImage m_BarBack;
  CImage m_BarFill;
  std::array<CConfigButton, kSwitchButtons> m_Switches;
  CImage m_ArrowSheet;
  std::array<CConfigButton, kArrows> m_Arrows;
  CStringImage m_Name;
  CTextSprite m_Sample;
  int m_NextLine = 0;
  int m_CompleteFrames = 0;
  Matrix4 m_WindowMatrix;
  CAccelInterpolator m_WindowSlide;
};
