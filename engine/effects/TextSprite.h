// A Shift-JIS text shown as one small picture per character and revealed character by
// character: talk lines, balloon texts, labels and the input box's text. Each character is a
// glyph sprite with its own string image and two effect sprites over it, one for appearing and
// one for disappearing; the text sprite starts their effects one after another. Application
// thread only; its owner calls Update and Draw once per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/effects/EffectSprite.h"
#include "engine/effects/Font.h"
#include "engine/effects/StringImage.h"
#include "engine/effects/TextLayout.h"
#include "engine/foundation/SceneObject.h"
#include "platform/kernel/Types.h"

// One placed character, owned by its text sprite.
class CGlyphSprite {
 public:
  enum RevealState : int32_t { kNotShown = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };

  std::string m_Character;  // 1 byte, or 2 for a double-byte character
  int32_t m_Line = 0;
  int32_t m_X = 0;  // relative to the text sprite
  int32_t m_Y = 0;
  int32_t m_AdvanceCorrection = 0;
  int32_t m_AppearDelay = 0;
  int32_t m_DisappearDelay = 0;
  CStringImage m_Picture;
  int32_t m_Style = 0;  // as first rendered; a dash piece's own style is not kept here
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_MarginX = 0;
  int32_t m_MarginY = 0;
  CEffectSprite* m_AppearSprite = nullptr;
  CEffectSprite* m_DisappearSprite = nullptr;
  int32_t m_RevealState = kNotShown;
};

// The style of one character position, for the next SetText or AppendText only.
struct GlyphOverride {
  enum Flag : int32_t {
    kFont = 0x001,
    kAppearEffect = 0x002,
    kDisappearEffect = 0x004,
    kRenderStyle = 0x010,
    kShadowOffset = 0x020,
    kShadowColor = 0x040,
    kShadowAlpha = 0x080,
    kAppearDelay = 0x100,
    kDisappearDelay = 0x200,
  };

  int32_t line = 0;
  int32_t index = 0;  // among the line's characters, not bytes
  int32_t flags = 0;
  CFont font;
  int32_t appearEffect = 0;
  int32_t appearDuration = 0;
  int32_t disappearEffect = 0;
  int32_t disappearDuration = 0;
  int32_t appearDelay = 0;
  int32_t disappearDelay = 0;
  int32_t renderStyle = 0;
  int32_t shadowX = 0;
  int32_t shadowY = 0;
  D3DCOLOR shadowColor = 0;
  int32_t shadowAlpha = 0;
};

class CTextSprite : public CSceneObject {
 public:
  enum RevealState : int32_t { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };

  CTextSprite();
  CTextSprite(const CTextSprite&) = delete;
  CTextSprite& operator=(const CTextSprite&) = delete;

  void Start() override;
  // One frame of revealing or hiding, then every active effect sprite.
  void Update() override;
  void Draw() override;
  void Restore() override;
  ~CTextSprite() override;

  // Settings reach only the glyphs of later SetText and AppendText calls.
  virtual void SetRenderStyle(int style);
  // ARGB; the alpha is dropped.
  virtual void SetColor(D3DCOLOR color);
  virtual void SetShadowOffset(int x, int y);
  virtual void SetShadowColor(D3DCOLOR color);
  // Each picture clamps it.
  virtual void SetShadowAlpha(int alpha);
  // Kept for callers that place a caret; the layout does not use it.
  virtual void SetCharGap(int gap);
  virtual void SetLineGap(int pixels);
  // Counted in bytes: a double-byte character takes two.
  virtual void SetCharsPerLine(int bytes);
  virtual void SetMaxLines(int lines);
  virtual void SetAppearEffect(int number);
  int GetAppearEffect() const { return m_AppearEffect; }
  virtual void SetDisappearEffect(int number);
  virtual void SetAppearDuration(int frames);
  virtual void SetDisappearDuration(int frames);
  // Frames between one character's start and the next one's; 0 starts at once.
  virtual void SetAppearDelay(int frames);
  virtual void SetDisappearDelay(int frames);
  virtual int GetCharGap();
  virtual int GetLineGap();
  virtual int GetCharsPerLine();
  virtual int GetMaxLines();
  // How much larger than its text a picture of the render style is.
  virtual std::pair<int, int> GetStyleMargin();
  // The default font of every character, changed in place by callers.
  virtual CFont* GetFont();

  // Overrides address a character by display line and index within the line.
  virtual void ClearOverrides();
  virtual void SetOverrideFont(int line, int index, const CFont& font);
  virtual void SetOverrideRenderStyle(int line, int index, int style);
  virtual void SetOverrideShadowOffset(int line, int index, int x, int y);
  virtual void SetOverrideShadowColor(int line, int index, D3DCOLOR color);
  virtual void SetOverrideShadowAlpha(int line, int index, int alpha);
  virtual void SetOverrideAppearEffect(int line, int index, int number, int duration);
  virtual void SetOverrideDisappearEffect(int line, int index, int number, int duration);
  virtual void SetOverrideAppearDelay(int line, int index, int frames);
  virtual void SetOverrideDisappearDelay(int line, int index, int frames);

  // Moves every existing glyph along at once.
  virtual void SetPosition(int x, int y);
  // Clamped to 0-255; existing glyphs take it at once.
  virtual void SetAlpha(int alpha);
  virtual POINT GetPosition();
  virtual int GetAlpha();
  // The extent of the glyphs' pictures from the sprite's position (never below 0 while the
  // sprite's position is not negative).
  virtual SIZE GetTextSize();

  virtual void Clear();
  // Takes over the other sprite's glyphs, their effect sprites given back to its factory and the
  // other sprite cleared. The next SetText or AppendText places a held glyph instead of rendering
  // a new one wherever its picture was rendered from the same character and settings; whatever
  // it leaves is let go then. For parts rebuilt around a load that show their text again.
  void HoldGlyphsOf(CTextSprite& previous);
  void DropHeldGlyphs();
  // Lays the text out afresh; the sprite is left hidden.
  virtual void SetText(const std::string& text);
  // Lays out only the new text, continuing after the last character placed; the new glyphs
  // wait for Appear or ShowNow.
  virtual void AppendText(const std::string& text);
  virtual void Appear();
  virtual void Disappear();
  virtual void ShowNow();
  virtual void HideNow();
  virtual bool IsVisible();
  virtual bool IsAnimating();
  virtual bool IsAppearing();
  virtual bool IsDisappearing();

  // False and zeros when there is no glyph at (line, index).
  virtual bool GetGlyphPosition(int line, int index, POINT* point);
  virtual bool GetGlyphSize(int line, int index, SIZE* size);
  virtual bool GetGlyphMargin(int line, int index, SIZE* size);
  virtual bool GetGlyphText(int line, int index, std::string* text);
  virtual int GetLineCount();
  virtual int GetLineLength(int line);
  virtual int GetLineBytes(int line);
  // Not owned. Glyphs made earlier are given back to whichever factory is set when they go.
  virtual void SetEffectSpriteFactory(IEffectSpriteFactory* factory);
  virtual IEffectSpriteFactory* GetEffectSpriteFactory();

  std::string GetText() const { return m_Text; }
  // What SetText would place for the text, without making glyphs; also kept as the last layout.
  std::vector<TextLayoutEntry> GetLayout(const std::string& text);

  // The glyphs in text order (for inspection).
  size_t GetGlyphCount() const { return m_Glyphs.size(); }
  const CGlyphSprite* GetGlyph(size_t i) const { return i < m_Glyphs.size() ? m_Glyphs[i].get() : nullptr; }

 private:
  void _Lay(const std::string& text, const TextLayoutStart& start);
  void _MakeGlyph(const std::string& character, int line, int index);
  std::unique_ptr<CGlyphSprite> _TakeHeld(const std::string& character, int style, const CFont& font, int shadowX,
                                          int shadowY, D3DCOLOR shadowColour, int shadowAlpha);
  void _JoinDashes();
  void _Position();
  void _DestroyGlyphs();
  CGlyphSprite* _Find(int line, int index);
  GlyphOverride& _Override(int line, int index, int32_t flag);
  void _Activate(CEffectSprite* sprite);
  void _UpdateReveal(bool appearing);

  std::vector<TextLayoutEntry> m_Layout;
  IEffectSpriteFactory* m_Factory;
  CEffectSpriteFactory m_EmbeddedFactory;
  std::vector<CEffectSprite*> m_ActiveSprites;
  std::vector<std::unique_ptr<CGlyphSprite>> m_Glyphs;
  std::vector<GlyphOverride> m_Overrides;
  std::vector<std::unique_ptr<CGlyphSprite>> m_HeldGlyphs;  // taken ones leave a hole
  size_t m_HeldCursor = 0;
  bool m_HeldDirect3D = false;
  int32_t m_PendingLineFeeds = 0;
  std::string m_Text;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  int32_t m_Alpha = 255;
  CFont m_Font;
  int32_t m_RenderStyle = 8;
  D3DCOLOR m_ShadowColor = 0xFF000000u;
  int32_t m_ShadowX = 2;
  int32_t m_ShadowY = 2;
  int32_t m_ShadowAlpha = 255;
  int32_t m_CharGap = 0;
  int32_t m_LineGap = 4;
  int32_t m_CharsPerLine = 40;
  int32_t m_MaxLines = 3;
  int32_t m_AppearEffect = 0;
  int32_t m_DisappearEffect = 0;
  int32_t m_AppearDuration = 0;
  int32_t m_DisappearDuration = 0;
  int32_t m_AppearDelay = 1;
  int32_t m_DisappearDelay = 0;
  int32_t m_RevealState = kHidden;
  int32_t m_NextGlyph = 0;
  int32_t m_FrameCounter = 0;
  int32_t m_CurrentDelay = 0;
};
