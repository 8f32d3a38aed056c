// Page 2 of the options screen: the music, effect and voice volumes as sliders with arrows, and
// three test buttons that play a music piece, a sound effect and a shuffled series of voices for
// as long as they are on. Channel 28 of the music and effect groups belongs to the tests alone.
#pragma once

#include <array>

#include "game/screens/options/ConfigPage.h"

class CSoundConfigPage : public CConfigPage {
 public:
  static constexpr int kTests = 3;
  static constexpr int kArrows = 6;
  static constexpr int kTestChannel = 28;
  enum Test { kMusicTest, kEffectTest, kVoiceTest };

  ~CSoundConfigPage() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Refresh() override;

  void TestBgm();
  void TestSe();
  void TestVoice();

  bool MusicWasPlaying() const { return m_MusicWasPlaying; }
  CButtonBase& GetTestButton(int k) { return m_TestButtons[static_cast<size_t>(k)]; }
  CButtonBase& GetArrow(int k) { return m_Arrows[static_cast<size_t>(k)]; }

 private:
  void _StopTest(int k);

  bool m_MusicWasPlaying = false;
  CImage m_Panel;
  std::array<CConfigButton, kTests> m_TestButtons;
  CImage m_BarBack;
  CImage m_BarFill;
  CImage m_ArrowSheet;
  std::array<CConfigButton, kArrows> m_Arrows;
  bool m_Started = false;
};
