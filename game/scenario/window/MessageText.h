// The line in the message window: the speaker's name, the text revealed character by character
// and the animated wait icon. The talk window decides when it shows and hides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/effects/StringImage.h"
#include "engine/effects/TextSprite.h"
#include "engine/foundation/SceneObject.h"
#include "game/shell/ui/CellImage.h"

class CMessageText : public CSceneObject {
 public:
  static constexpr int kNameX = 36;
  static constexpr int kNameY = 438;
  static constexpr int kTextX = 36;
  static constexpr int kTextY = 464;
  static constexpr int kIconX = 748;
  static constexpr int kIconY = 513;

  CMessageText();
  CMessageText(const CMessageText&) = delete;
  CMessageText& operator=(const CMessageText&) = delete;
  ~CMessageText() override;

  void Start() override {}
  void Update() override;
  void Draw() override;

  // The text stays hidden until the talk window reveals it.
  void SetMessage(const std::string& name, const std::string& text);
  // Takes the other line's glyphs and name picture, for the next SetMessage to use wherever they
  // would be rendered alike; that SetMessage, or DropHeldParts, lets the rest go.
  void HoldPartsOf(CMessageText& previous);
  void DropHeldParts();
  // Not owned; cut into columns x rows cells.
  void SetIconImage(IImage* image, int columns, int rows);
  void SetWaitIcon(bool on) { m_IconOn = on ? 1 : 0; }
  bool IsWaitIconOn() const { return m_IconOn != 0; }
  int GetIconCell() const { return m_IconCell; }

  CTextSprite& GetTextSprite() { return m_Text; }
  CStringImage& GetNameImage() { return m_Name; }

 private:
  bool _TakeHeldName(const std::string& name);

  CStringImage m_Name;
  std::string m_NameText;  // what m_Name was rendered from
  std::unique_ptr<CStringImage> m_HeldName;
  std::string m_HeldNameText;
  CTextSprite m_Text;
  CCellImage m_Icon;
  uint8_t m_IconOn = 0;
  int32_t m_IconCell = 0;
  int32_t m_IconCounter = 0;
};

// Renders a speaker's name in the talk font; an empty name leaves the image released.
void RenderTalkName(CStringImage& image, const std::string& name, D3DCOLOR colour);
