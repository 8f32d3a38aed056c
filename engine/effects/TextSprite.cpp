/*
 * Shows a text as one picture per character and reveals or hides the characters one after another.
 * Setting or appending text walks it into glyphs, each owning a picture and two effect sprites
 * from the factory, one for appearing and one for disappearing; dash runs are then joined and
 * everything is positioned. Appear and Disappear start the glyphs without delay at once and leave
 * the others to Update, which starts them in text order. The list of active sprites decides what
 * is updated and drawn. Styles, effects, delays and per-character overrides must be set before the
 * text, because they are read while glyphs are made.
 */
#include "engine/effects/TextSprite.h"

#include <algorithm>
#include <tuple>

#include "engine/foundation/PathUtil.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"

namespace {

// Counts a glyph still on its way in as revealed, so that neither Appear nor the per-frame step
// starts it a second time. IsConcealed does the same for the way out.
bool IsRevealed(const CGlyphSprite& glyph) {
  return glyph.m_RevealState == CGlyphSprite::kAppearing || glyph.m_RevealState == CGlyphSprite::kShown;
}

bool IsConcealed(const CGlyphSprite& glyph) {
  return glyph.m_RevealState == CGlyphSprite::kDisappearing || glyph.m_RevealState == CGlyphSprite::kNotShown;
}

// Without a graphics object this answers false, the same as for a renderer that is not Direct3D.
bool UsesDirect3D() {
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  return graphics != nullptr && graphics->UsesDirect3D();
}

}  // namespace

CTextSprite::CTextSprite() : m_Factory(&m_EmbeddedFactory) { m_Font.SetColor(0xFFFFFF); }

void CTextSprite::Start() {}

// The reveal step comes first because it may refill the active list, which must not happen while
// the list is being walked. It also gives a glyph started in this frame its first sprite update in
// the same frame.
void CTextSprite::Update() {
  if (m_RevealState == kAppearing)
    _UpdateReveal(true);
  else if (m_RevealState == kDisappearing)
    _UpdateReveal(false);
  for (CEffectSprite* sprite : m_ActiveSprites) sprite->Update();
}

void CTextSprite::Draw() {
  for (CEffectSprite* sprite : m_ActiveSprites) sprite->Draw();
}

void CTextSprite::Restore() {}

// Clear hands the glyph sprites back through m_Factory, so a factory set from outside must outlive
// this object or be replaced once the glyphs are gone.
CTextSprite::~CTextSprite() { Clear(); }

void CTextSprite::SetRenderStyle(int style) { m_RenderStyle = style; }

// Swaps red and blue and drops the alpha byte: 0xFF112233 becomes 0x00332211. Glyphs already made
// keep their colour, since the font is read only when a glyph is made.
void CTextSprite::SetColor(D3DCOLOR color) {
  // The font keeps red in the low byte.
  m_Font.SetColor(((color >> 16) & 0xFF) | (color & 0xFF00) | ((color & 0xFF) << 16));
}

void CTextSprite::SetShadowOffset(int x, int y) {
  m_ShadowX = x;
  m_ShadowY = y;
}

void CTextSprite::SetShadowColor(D3DCOLOR color) { m_ShadowColor = color; }
void CTextSprite::SetShadowAlpha(int alpha) { m_ShadowAlpha = alpha; }
void CTextSprite::SetCharGap(int gap) { m_CharGap = gap; }
// Unlike the style and effect settings, the gap reaches existing lines too: the next layout,
// appends included, positions all glyphs anew with it.
void CTextSprite::SetLineGap(int pixels) { m_LineGap = pixels; }
void CTextSprite::SetCharsPerLine(int bytes) { m_CharsPerLine = bytes; }
void CTextSprite::SetMaxLines(int lines) { m_MaxLines = lines; }
void CTextSprite::SetAppearEffect(int number) { m_AppearEffect = number; }
void CTextSprite::SetDisappearEffect(int number) { m_DisappearEffect = number; }
void CTextSprite::SetAppearDuration(int frames) { m_AppearDuration = frames; }
void CTextSprite::SetDisappearDuration(int frames) { m_DisappearDuration = frames; }
void CTextSprite::SetAppearDelay(int frames) { m_AppearDelay = frames; }
void CTextSprite::SetDisappearDelay(int frames) { m_DisappearDelay = frames; }
int CTextSprite::GetCharGap() { return m_CharGap; }
int CTextSprite::GetLineGap() { return m_LineGap; }
int CTextSprite::GetCharsPerLine() { return m_CharsPerLine; }
int CTextSprite::GetMaxLines() { return m_MaxLines; }

// Answers for the sprite's own style and shadow offset; a character with an override may have
// another margin, which GetGlyphMargin tells.
std::pair<int, int> CTextSprite::GetStyleMargin() { return TextStyleMargin(m_RenderStyle, m_ShadowX, m_ShadowY); }

CFont* CTextSprite::GetFont() { return &m_Font; }

// ---------------------------------------------------------------------------------------------
// Overrides

void CTextSprite::ClearOverrides() { m_Overrides.clear(); }

// Finds or adds the entry for one character and marks which value is about to be set. Flags add up
// over several calls, and values without a flag fall back on the sprite's own in _MakeGlyph. The
// reference is for immediate use: a later call may add an entry and move the others.
GlyphOverride& CTextSprite::_Override(int line, int index, int32_t flag) {
  auto found = std::find_if(m_Overrides.begin(), m_Overrides.end(),
                            [&](const GlyphOverride& o) { return o.line == line && o.index == index; });
  if (found == m_Overrides.end()) {
    m_Overrides.emplace_back();
    // Adding an entry can invalidate the iterator from the search, so it is taken afresh.
    found = m_Overrides.end() - 1;
    found->line = line;
    found->index = index;
  }
  found->flags |= flag;
  return *found;
}

void CTextSprite::SetOverrideFont(int line, int index, const CFont& font) {
  _Override(line, index, GlyphOverride::kFont).font = font;
}

void CTextSprite::SetOverrideRenderStyle(int line, int index, int style) {
  _Override(line, index, GlyphOverride::kRenderStyle).renderStyle = style;
}

void CTextSprite::SetOverrideShadowOffset(int line, int index, int x, int y) {
  GlyphOverride& o = _Override(line, index, GlyphOverride::kShadowOffset);
  o.shadowX = x;
  o.shadowY = y;
}

void CTextSprite::SetOverrideShadowColor(int line, int index, D3DCOLOR color) {
  _Override(line, index, GlyphOverride::kShadowColor).shadowColor = color;
}

void CTextSprite::SetOverrideShadowAlpha(int line, int index, int alpha) {
  _Override(line, index, GlyphOverride::kShadowAlpha).shadowAlpha = alpha;
}

// Number and duration share one flag, so an override replaces both together; the sprite's duration
// is not mixed with an overridden effect.
void CTextSprite::SetOverrideAppearEffect(int line, int index, int number, int duration) {
  GlyphOverride& o = _Override(line, index, GlyphOverride::kAppearEffect);
  o.appearEffect = number;
  o.appearDuration = duration;
}

void CTextSprite::SetOverrideDisappearEffect(int line, int index, int number, int duration) {
  GlyphOverride& o = _Override(line, index, GlyphOverride::kDisappearEffect);
  o.disappearEffect = number;
  o.disappearDuration = duration;
}

void CTextSprite::SetOverrideAppearDelay(int line, int index, int frames) {
  _Override(line, index, GlyphOverride::kAppearDelay).appearDelay = frames;
}

void CTextSprite::SetOverrideDisappearDelay(int line, int index, int frames) {
  _Override(line, index, GlyphOverride::kDisappearDelay).disappearDelay = frames;
}

// ---------------------------------------------------------------------------------------------
// Place and opacity

void CTextSprite::SetPosition(int x, int y) {
  m_X = x;
  m_Y = y;
  for (const auto& glyph : m_Glyphs) {
    glyph->m_AppearSprite->SetPosition(x + glyph->m_X, y + glyph->m_Y);
    glyph->m_DisappearSprite->SetPosition(x + glyph->m_X, y + glyph->m_Y);
  }
}

void CTextSprite::SetAlpha(int alpha) {
  // The clamped value is kept as well, because glyphs made later and every later reveal take their
  // opacity from it.
  m_Alpha = std::clamp(alpha, 0, 255);
  for (const auto& glyph : m_Glyphs) {
    glyph->m_AppearSprite->SetAlpha(m_Alpha);
    glyph->m_DisappearSprite->SetAlpha(m_Alpha);
  }
}

POINT CTextSprite::GetPosition() { return POINT{m_X, m_Y}; }
int CTextSprite::GetAlpha() { return m_Alpha; }

SIZE CTextSprite::GetTextSize() {
  // The far edges start at 0, not at the sprite's position: callers place things with it, and a
  // sprite without glyphs answers its negated position.
  int right = 0, bottom = 0;
  for (const auto& glyph : m_Glyphs) {
    const POINT at = glyph->m_AppearSprite->GetPosition();
    // At x -50, a single glyph 24 wide ends at -26, so right stays 0 and the width answered is 50.
    right = std::max(right, at.x + glyph->m_Width);
    bottom = std::max(bottom, at.y + glyph->m_Height);
  }
  return SIZE{right - m_X, bottom - m_Y};
}

// ---------------------------------------------------------------------------------------------
// Text and layout

void CTextSprite::_DestroyGlyphs() {
  // The list holds plain pointers to the sprites destroyed below, so it is emptied before they go.
  m_ActiveSprites.clear();
  for (const auto& glyph : m_Glyphs) {
    m_Factory->Destroy(glyph->m_AppearSprite);
    m_Factory->Destroy(glyph->m_DisappearSprite);
  }
  m_Glyphs.clear();
}

void CTextSprite::Clear() {
  HideNow();
  _DestroyGlyphs();
  ClearOverrides();
  m_PendingLineFeeds = 0;
  m_Text.clear();
}

void CTextSprite::SetText(const std::string& text) {
  const std::string copy = RemoveCarriageReturns(text);
  HideNow();
  _DestroyGlyphs();
  if (m_MaxLines <= 0) return;
  m_Text = text;
  m_PendingLineFeeds = 0;
  _Lay(copy, TextLayoutStart{});
}

// Continues where the last text ended, without touching the reveal state: the new glyphs stay
// unshown until Appear or ShowNow reaches them. An append with line feeds only makes no glyph but
// raises the pending count, which the next append starts from.
void CTextSprite::AppendText(const std::string& text) {
  const std::string copy = RemoveCarriageReturns(text);
  if (m_MaxLines <= 0) return;
  m_Text += text;
  TextLayoutStart start;
  start.pendingLineFeeds = m_PendingLineFeeds;
  // Without glyphs the line feeds alone say which line is open (as SetText would have it).
  start.line = GetLineCount() == 0 ? m_PendingLineFeeds : AppendStartLine(GetLineCount(), m_PendingLineFeeds);
  // Pending line feeds mean that a fresh line is open, so column and index stay 0. Otherwise the
  // walk needs the bytes already on the line to wrap at the right place, and the character count
  // so that overrides by index still match.
  if (m_PendingLineFeeds == 0) {
    start.column = GetLineBytes(start.line);
    start.index = GetLineLength(start.line);
  }
  _Lay(copy, start);
}

// The order matters. Glyphs are made first, using overrides and held pictures; dashes are joined
// once the following neighbours exist, which changes picture sizes; positions are computed last
// from the final sizes. Overrides and held glyphs serve a single layout and are dropped at its
// end.
void CTextSprite::_Lay(const std::string& text, const TextLayoutStart& start) {
  if (!m_HeldGlyphs.empty() && m_HeldDirect3D != UsesDirect3D()) DropHeldGlyphs();
  m_PendingLineFeeds = WalkTextLayout(text, m_CharsPerLine, m_MaxLines, start,
                                      [this](const std::string& character, int line, int index) {
                                        _MakeGlyph(character, line, index);
                                      });
  _JoinDashes();
  _Position();
  ClearOverrides();
  DropHeldGlyphs();
}

// Builds one glyph from the sprite's settings, each replaced by the override for this line and
// index when its flag is set. A held glyph with an identical picture saves the rendering; its
// sprites are made anew in either case. The position is left to _Position.
void CTextSprite::_MakeGlyph(const std::string& character, int line, int index) {
  const GlyphOverride* o = nullptr;
  for (const GlyphOverride& candidate : m_Overrides) {
    if (candidate.line == line && candidate.index == index) {
      o = &candidate;
      break;
    }
  }
  auto has = [o](int32_t flag) { return o != nullptr && (o->flags & flag) != 0; };

  const CFont& font = has(GlyphOverride::kFont) ? o->font : m_Font;
  const int shadowX = has(GlyphOverride::kShadowOffset) ? o->shadowX : m_ShadowX;
  const int shadowY = has(GlyphOverride::kShadowOffset) ? o->shadowY : m_ShadowY;
  const D3DCOLOR shadowColour = has(GlyphOverride::kShadowColor) ? o->shadowColor : m_ShadowColor;
  const int shadowAlpha = has(GlyphOverride::kShadowAlpha) ? o->shadowAlpha : m_ShadowAlpha;
  const int style = has(GlyphOverride::kRenderStyle) ? o->renderStyle : m_RenderStyle;
  std::unique_ptr<CGlyphSprite> glyph =
      _TakeHeld(character, style, font, shadowX, shadowY, shadowColour, shadowAlpha);
  if (glyph == nullptr) {
    glyph = std::make_unique<CGlyphSprite>();
    CStringImage& picture = glyph->m_Picture;
    *picture.GetFont() = font;
    picture.SetShadowOffset(shadowX, shadowY);
    picture.SetShadowColor(shadowColour);
    picture.SetShadowAlpha(shadowAlpha);
    // A picture that does not render stays empty; the character keeps its place.
    picture.Render(character, style);
  }
  CStringImage& picture = glyph->m_Picture;
  glyph->m_Character = character;
  glyph->m_Line = line;
  glyph->m_AppearDelay = has(GlyphOverride::kAppearDelay) ? o->appearDelay : m_AppearDelay;
  glyph->m_DisappearDelay = has(GlyphOverride::kDisappearDelay) ? o->disappearDelay : m_DisappearDelay;
  // This is the style asked for, which may differ from the one the picture ends up with after
  // _JoinDashes.
  glyph->m_Style = style;
  std::tie(glyph->m_Width, glyph->m_Height) = picture.GetSize();
  std::tie(glyph->m_MarginX, glyph->m_MarginY) = picture.GetStyleMargin();

  const bool appear = has(GlyphOverride::kAppearEffect);
  glyph->m_AppearSprite = m_Factory->Create(appear ? o->appearEffect : m_AppearEffect);
  // The glyph lives on the heap, so the picture's address given to both sprites stays the same
  // when the glyph list grows.
  glyph->m_AppearSprite->SetImage(&picture);
  glyph->m_AppearSprite->SetDuration(appear ? o->appearDuration : m_AppearDuration);
  glyph->m_AppearSprite->SetAlpha(m_Alpha);
  const bool disappear = has(GlyphOverride::kDisappearEffect);
  glyph->m_DisappearSprite = m_Factory->Create(disappear ? o->disappearEffect : m_DisappearEffect);
  glyph->m_DisappearSprite->SetImage(&picture);
  glyph->m_DisappearSprite->SetDuration(disappear ? o->disappearDuration : m_DisappearDuration);
  glyph->m_DisappearSprite->SetAlpha(m_Alpha);
  m_Glyphs.push_back(std::move(glyph));
}

// Takes over another sprite's glyphs so that the next layout here can reuse their pictures. Only
// the pictures are of use: the effect sprites go back to the factory of the previous owner, and
// that owner ends up empty. Passing the sprite itself just drops what was held.
void CTextSprite::HoldGlyphsOf(CTextSprite& previous) {
  DropHeldGlyphs();
  if (&previous == this) return;
  previous.HideNow();
  previous.m_ActiveSprites.clear();
  for (auto& glyph : previous.m_Glyphs) {
    previous.m_Factory->Destroy(glyph->m_AppearSprite);
    previous.m_Factory->Destroy(glyph->m_DisappearSprite);
    glyph->m_AppearSprite = nullptr;
    glyph->m_DisappearSprite = nullptr;
    m_HeldGlyphs.push_back(std::move(glyph));
  }
  // The list now holds only emptied pointers, which _DestroyGlyphs would follow, so it must be
  // cleared before Clear runs.
  previous.m_Glyphs.clear();
  previous.Clear();
  // A picture is bound to the renderer of its making.
  if (!m_HeldGlyphs.empty()) m_HeldDirect3D = UsesDirect3D();
}

void CTextSprite::DropHeldGlyphs() {
  m_HeldGlyphs.clear();
  m_HeldCursor = 0;
}

// Hands out the first held glyph whose character and rendering inputs all match, or null. A taken
// slot stays in the list as null, so the cursor keeps its meaning. Shadow colours are compared
// without the top byte, and the wanted alpha is clamped first, so that 300 matches a picture
// holding 255.
std::unique_ptr<CGlyphSprite> CTextSprite::_TakeHeld(const std::string& character, int style, const CFont& font,
                                                     int shadowX, int shadowY, D3DCOLOR shadowColour,
                                                     int shadowAlpha) {
  if (m_HeldGlyphs.empty()) return nullptr;
  // The same text comes back in the same order: look on from the last one taken.
  const size_t count = m_HeldGlyphs.size();
  for (size_t n = 0; n < count; ++n) {
    // The search wraps round. With 5 held and the cursor at 3, the slots are tried in the order 3,
    // 4, 0, 1, 2; a cursor of 5 after the last slot begins again at 0.
    const size_t at = (m_HeldCursor + n) % count;
    std::unique_ptr<CGlyphSprite>& held = m_HeldGlyphs[at];
    if (held == nullptr || held->m_Character != character) continue;
    CStringImage& picture = held->m_Picture;
    // The picture as rendered: a dash piece has another style, a failed render none.
    if (!picture.IsCreated() || picture.GetStyle() != style || !picture.GetFont()->SameAs(font) ||
        picture.GetShadowOffset() != std::make_pair(shadowX, shadowY) ||
        (picture.GetShadowColor() & 0xFFFFFFu) != (shadowColour & 0xFFFFFFu) ||
        picture.GetShadowAlpha() != std::clamp(shadowAlpha, 0, 255))
      continue;
    std::unique_ptr<CGlyphSprite> glyph = std::move(held);
    m_HeldCursor = at + 1;
    // Only the picture should carry over: the old correction would shift the next character, and
    // an old reveal state would make Appear skip this one.
    glyph->m_AdvanceCorrection = 0;
    glyph->m_X = 0;
    glyph->m_Y = 0;
    glyph->m_RevealState = CGlyphSprite::kNotShown;
    return glyph;
  }
  return nullptr;
}

// Goes over all glyphs, not just new ones, because an appended dash turns the previous last piece
// into a middle one. Neighbours count only on the same line, so a run broken by a wrap is joined
// separately on each line.
void CTextSprite::_JoinDashes() {
  auto dashOn = [this](size_t i, int line) {
    return i < m_Glyphs.size() && m_Glyphs[i]->m_Line == line && IsDashCharacter(m_Glyphs[i]->m_Character);
  };
  for (size_t i = 0; i < m_Glyphs.size(); ++i) {
    CGlyphSprite& dash = *m_Glyphs[i];
    if (!IsDashCharacter(dash.m_Character)) continue;
    const bool before = i > 0 && dashOn(i - 1, dash.m_Line);
    const bool after = dashOn(i + 1, dash.m_Line);
    int style = 0, correction = dash.m_AdvanceCorrection;
    // The recorded style is the one asked for, so running this again gives the same pieces.
    if (!DashRunStyle(dash.m_Style, before, after, &style, &correction)) continue;
    dash.m_Picture.Render(dash.m_Character, style);
    dash.m_AdvanceCorrection = correction;
    // The picture was rendered again, so both sprites are given it anew, and the size and margin
    // recorded by _MakeGlyph are replaced before _Position reads them.
    dash.m_AppearSprite->SetImage(&dash.m_Picture);
    dash.m_DisappearSprite->SetImage(&dash.m_Picture);
    std::tie(dash.m_Width, dash.m_Height) = dash.m_Picture.GetSize();
    std::tie(dash.m_MarginX, dash.m_MarginY) = dash.m_Picture.GetStyleMargin();
  }
}

void CTextSprite::_Position() {
  std::vector<TextLayoutBox> boxes;
  boxes.reserve(m_Glyphs.size());
  for (const auto& glyph : m_Glyphs) {
    TextLayoutBox box;
    box.line = glyph->m_Line;
    box.width = glyph->m_Width;
    box.height = glyph->m_Height;
    box.marginX = glyph->m_MarginX;
    box.marginY = glyph->m_MarginY;
    box.advanceCorrection = glyph->m_AdvanceCorrection;
    boxes.push_back(box);
  }
  PositionTextLayout(&boxes, m_LineGap);
  for (size_t i = 0; i < m_Glyphs.size(); ++i) {
    CGlyphSprite& glyph = *m_Glyphs[i];
    glyph.m_X = boxes[i].x;
    glyph.m_Y = boxes[i].y;
    glyph.m_AppearSprite->SetPosition(m_X + glyph.m_X, m_Y + glyph.m_Y);
    glyph.m_DisappearSprite->SetPosition(m_X + glyph.m_X, m_Y + glyph.m_Y);
  }
}

// Tells how a text would be laid out from an empty sprite with the present limits; the glyphs on
// show and the pending line feeds do not change.
std::vector<TextLayoutEntry> CTextSprite::GetLayout(const std::string& text) {
  m_Layout = LayoutText(text, m_CharsPerLine, m_MaxLines);
  return m_Layout;
}

// ---------------------------------------------------------------------------------------------
// Revealing and hiding

void CTextSprite::_Activate(CEffectSprite* sprite) {
  if (std::find(m_ActiveSprites.begin(), m_ActiveSprites.end(), sprite) == m_ActiveSprites.end())
    m_ActiveSprites.push_back(sprite);
}

// Starts every unrevealed glyph with delay 0 at once and leaves the delayed ones to _UpdateReveal.
// The active list is kept, so on a shown text the old characters stay visible while appended ones
// come in. A running disappearance is cut short by hiding everything first.
void CTextSprite::Appear() {
  if (m_RevealState == kAppearing) return;
  if (m_RevealState == kDisappearing) HideNow();
  m_RevealState = kAppearing;
  m_NextGlyph = 0;
  m_FrameCounter = 0;
  m_CurrentDelay = 0;
  int firstWaiting = -1, firstDelayed = -1;
  for (size_t i = 0; i < m_Glyphs.size(); ++i) {
    CGlyphSprite& glyph = *m_Glyphs[i];
    if (IsRevealed(glyph)) continue;
    if (firstWaiting < 0) firstWaiting = static_cast<int>(i);
    glyph.m_AppearSprite->HideNow();
    glyph.m_AppearSprite->SetAlpha(m_Alpha);
    if (glyph.m_AppearDelay == 0) {
      _Activate(glyph.m_AppearSprite);
      glyph.m_AppearSprite->Appear();
      glyph.m_RevealState = CGlyphSprite::kAppearing;
    } else if (firstDelayed < 0) {
      firstDelayed = static_cast<int>(i);
    }
  }
  m_NextGlyph = std::max(firstWaiting, 0);
  // When the first waiting glyph is number 0, or none waits, the start can move straight on to the
  // first delayed glyph, since those before it were started above or are already revealed.
  if (m_NextGlyph == 0 && firstDelayed >= 0) m_NextGlyph = firstDelayed;
  // The first delayed glyph starts within this call, not one frame later.
  Update();
}

// Does nothing for a hidden text, and completes a running appearance before reversing it. The list
// is rebuilt with the disappear sprites, so that no character is drawn by both of its sprites.
void CTextSprite::Disappear() {
  if (m_RevealState == kHidden || m_RevealState == kDisappearing) return;
  if (m_RevealState == kAppearing) ShowNow();
  m_RevealState = kDisappearing;
  m_NextGlyph = 0;
  m_FrameCounter = 0;
  m_CurrentDelay = 0;
  m_ActiveSprites.clear();
  int firstWaiting = -1, firstDelayed = -1;
  for (size_t i = 0; i < m_Glyphs.size(); ++i) {
    CGlyphSprite& glyph = *m_Glyphs[i];
    // A character that was never revealed (appended since) is not shown only to vanish.
    if (glyph.m_RevealState == CGlyphSprite::kNotShown) continue;
    if (firstWaiting < 0 && !IsConcealed(glyph)) firstWaiting = static_cast<int>(i);
    // Delayed glyphs are made fully visible and activated too: they must stay on screen until
    // their turn comes.
    glyph.m_DisappearSprite->ShowNow();
    glyph.m_DisappearSprite->SetAlpha(m_Alpha);
    _Activate(glyph.m_DisappearSprite);
    if (glyph.m_DisappearDelay == 0) {
      glyph.m_DisappearSprite->Disappear();
      glyph.m_RevealState = CGlyphSprite::kDisappearing;
    } else if (firstDelayed < 0) {
      firstDelayed = static_cast<int>(i);
    }
  }
  m_NextGlyph = std::max(firstWaiting, 0);
  if (m_NextGlyph == 0 && firstDelayed >= 0) m_NextGlyph = firstDelayed;
  Update();
}

void CTextSprite::ShowNow() {
  // Glyphs appended to a shown text are still hidden: showing again must reach them.
  if (m_RevealState == kShown &&
      std::all_of(m_Glyphs.begin(), m_Glyphs.end(),
                  [](const auto& glyph) { return glyph->m_RevealState == CGlyphSprite::kShown; })) {
    return;
  }
  m_RevealState = kShown;
  m_NextGlyph = 0;
  m_FrameCounter = 0;
  m_CurrentDelay = 0;
  m_ActiveSprites.clear();
  for (const auto& glyph : m_Glyphs) {
    glyph->m_AppearSprite->SetAlpha(m_Alpha);
    glyph->m_AppearSprite->ShowNow();
    _Activate(glyph->m_AppearSprite);
    glyph->m_RevealState = CGlyphSprite::kShown;
  }
}

void CTextSprite::HideNow() {
  // A text whose reveal state is already hidden returns early. The glyph sprites themselves are
  // not told to hide: leaving the active list is enough to stop drawing them, and Appear resets
  // each one before starting it.
  if (m_RevealState == kHidden) return;
  m_RevealState = kHidden;
  m_NextGlyph = 0;
  m_FrameCounter = 0;
  m_CurrentDelay = 0;
  m_ActiveSprites.clear();
  for (const auto& glyph : m_Glyphs) glyph->m_RevealState = CGlyphSprite::kNotShown;
}

// Runs one frame of the reveal. The counter says what the frame does: 0 starts the next delayed
// glyph, above 0 waits, and -1 means all glyphs have been started and only their animations are
// awaited, after which ShowNow or HideNow settles the final state.
void CTextSprite::_UpdateReveal(bool appearing) {
  auto spriteOf = [appearing](CGlyphSprite& glyph) {
    return appearing ? glyph.m_AppearSprite : glyph.m_DisappearSprite;
  };
  if (m_FrameCounter == -1) {
    const bool animating = std::any_of(m_Glyphs.begin(), m_Glyphs.end(),
                                       [&](const auto& glyph) { return spriteOf(*glyph)->IsAnimating(); });
    if (!animating) {
      if (appearing)
        ShowNow();
      else
        HideNow();
    }
    return;
  }
  // Counting with >= so that a negative delay acts as one frame instead of never ending.
  if (m_FrameCounter > 0) {
    // A glyph's delay is the wait after it, before the next one. With delay 3, it starts in frame
    // 1 and leaves the counter at 1, frame 2 makes it 2, frame 3 reaches 3 and resets it, and
    // frame 4 starts the next glyph.
    if (++m_FrameCounter >= m_CurrentDelay) m_FrameCounter = 0;
    return;
  }
  m_CurrentDelay = 0;
  const int count = static_cast<int>(m_Glyphs.size());
  while (m_NextGlyph < count) {
    CGlyphSprite& glyph = *m_Glyphs[m_NextGlyph];
    const int delay = appearing ? glyph.m_AppearDelay : glyph.m_DisappearDelay;
    const bool passed = appearing ? IsRevealed(glyph) : IsConcealed(glyph);
    ++m_NextGlyph;
    // Glyphs without delay were started by Appear or Disappear, and those already in the wanted
    // state need nothing, so neither costs a frame.
    if (delay == 0 || passed) continue;
    CEffectSprite* sprite = spriteOf(glyph);
    _Activate(sprite);
    if (appearing) {
      sprite->Appear();
      glyph.m_RevealState = CGlyphSprite::kAppearing;
    } else {
      sprite->Disappear();
      glyph.m_RevealState = CGlyphSprite::kDisappearing;
    }
    m_CurrentDelay = delay;
    break;
  }
  // After the last glyph its own delay is not waited for; the next frame already checks whether
  // the animations have ended.
  if (m_NextGlyph >= count)
    m_FrameCounter = -1;
  else if (++m_FrameCounter >= m_CurrentDelay)
    m_FrameCounter = 0;
}

bool CTextSprite::IsVisible() { return m_RevealState != kHidden; }
bool CTextSprite::IsAnimating() { return m_RevealState == kAppearing || m_RevealState == kDisappearing; }
bool CTextSprite::IsAppearing() { return m_RevealState == kAppearing; }
bool CTextSprite::IsDisappearing() { return m_RevealState == kDisappearing; }

// ---------------------------------------------------------------------------------------------
// Queries

CGlyphSprite* CTextSprite::_Find(int line, int index) {
  int n = 0;
  for (const auto& glyph : m_Glyphs) {
    if (glyph->m_Line != line) continue;
    if (n++ == index) return glyph.get();
  }
  return nullptr;
}

// The answer is absolute, the sprite's position included. When there is no such glyph, the output
// is still written, as zeros, here and in the size and margin queries.
bool CTextSprite::GetGlyphPosition(int line, int index, POINT* point) {
  CGlyphSprite* glyph = _Find(line, index);
  *point = glyph != nullptr ? POINT{m_X + glyph->m_X, m_Y + glyph->m_Y} : POINT{0, 0};
  return glyph != nullptr;
}

bool CTextSprite::GetGlyphSize(int line, int index, SIZE* size) {
  CGlyphSprite* glyph = _Find(line, index);
  *size = glyph != nullptr ? SIZE{glyph->m_Width, glyph->m_Height} : SIZE{0, 0};
  return glyph != nullptr;
}

bool CTextSprite::GetGlyphMargin(int line, int index, SIZE* size) {
  CGlyphSprite* glyph = _Find(line, index);
  *size = glyph != nullptr ? SIZE{glyph->m_MarginX, glyph->m_MarginY} : SIZE{0, 0};
  return glyph != nullptr;
}

bool CTextSprite::GetGlyphText(int line, int index, std::string* text) {
  text->clear();
  CGlyphSprite* glyph = _Find(line, index);
  if (glyph == nullptr) return false;
  *text = glyph->m_Character;
  return true;
}

// One more than the highest line with a glyph: "a\n\nb" has 3 lines, blank one included, while
// "a\n\n" has 1, its line feeds being only pending.
int CTextSprite::GetLineCount() {
  int count = 0;
  for (const auto& glyph : m_Glyphs) count = std::max(count, glyph->m_Line + 1);
  return count;
}

int CTextSprite::GetLineLength(int line) {
  return static_cast<int>(std::count_if(m_Glyphs.begin(), m_Glyphs.end(),
                                        [line](const auto& glyph) { return glyph->m_Line == line; }));
}

// Counts a double-byte character as two, the same unit as the walk's column, so AppendText can
// resume in the middle of a line.
int CTextSprite::GetLineBytes(int line) {
  int bytes = 0;
  for (const auto& glyph : m_Glyphs) {
    if (glyph->m_Line == line) bytes += static_cast<int>(glyph->m_Character.size());
  }
  return bytes;
}

// The factory is not owned. Glyphs are given back to whichever factory is set at that time, so it
// should be changed only while there are no glyphs.
void CTextSprite::SetEffectSpriteFactory(IEffectSpriteFactory* factory) {
  // Without a factory no glyph could be made or given back: the embedded one stands in.
  m_Factory = factory != nullptr ? factory : &m_EmbeddedFactory;
}

IEffectSpriteFactory* CTextSprite::GetEffectSpriteFactory() { return m_Factory; }
