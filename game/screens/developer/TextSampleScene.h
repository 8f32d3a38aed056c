// The developers' sample of the text reveal effects: ten lines, each revealed with its own
// effect number (ten to a page), Left and Right turning the pages.
#pragma once

#include <array>

#include "engine/effects/StringImage.h"
#include "engine/effects/TextSprite.h"
#include "game/shell/Scene.h"

class CTextSampleScene : public CScene {
 public:
  static constexpr int kLines = 10;

  void Start() override;
  void Update() override;
  void Draw() override;
  void ShowPage();

  int GetPage() const { return m_Page; }
  std::string GetLineText(int line) const { return m_Lines[static_cast<size_t>(line)].GetText(); }

 private:
  CStringImage m_Help;
  std::array<CTextSprite, kLines> m_Lines;
  int m_Page = 0;
};
