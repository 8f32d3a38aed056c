// The developers' sample of the speech-balloon effects: four balloons, each with its own frame
// and show, hide and reveal effects (four to a page), shown, hidden and shown again in a loop;
// Left and Right turn the pages.
#pragma once

#include <array>
#include <memory>

#include "engine/effects/StringImage.h"
#include "engine/graphics/Image.h"
#include "game/scenario/window/TalkBalloon.h"
#include "game/shell/Scene.h"

class CBalloonSampleScene : public CScene {
 public:
  static constexpr int kBalloons = 4;
  static constexpr int kFrames = 9;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void ShowPage();

  int GetPage() const { return m_Page; }
  CTalkBalloon& GetBalloon(int i) { return *m_Balloons[static_cast<size_t>(i)]; }

 private:
  CStringImage m_Help;
  CImage m_Strip;
  std::array<std::unique_ptr<CTalkBalloon>, kBalloons> m_Balloons;
  int m_Page = 0;
  std::array<int, kBalloons> m_Counters{};
};
