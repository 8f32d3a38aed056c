// The animated background of the system screens: a picture strip scrolling slowly sideways,
// a large picture over it with green keyed out, and optional top and bottom bands. The game
// object owns the one backdrop, loads it when a screen acquires it and restores it after a
// device reset. It draws with Direct3D textures directly, except for the bands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/D3DTexture.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/MenuBackdropSoft.h"

// The quad corners the backdrop draws, in the textured-vertex layout.
using ScreenVertex = TexturedVertex;

// The scrolling picture, kept scaled into one 256 x 256 texture and addressed with wrapping,
// so the view can run on past its right edge.
class CBackdropScroller {
 public:
  CBackdropScroller() = default;
  virtual ~CBackdropScroller();
  CBackdropScroller(const CBackdropScroller&) = delete;
  CBackdropScroller& operator=(const CBackdropScroller&) = delete;

  bool Load();
  void Release();
  void Draw();
  // One frame of scrolling.
  void Advance();
  bool IsLoaded() { return m_Texture.IsCreated(); }
  CD3DTexture& GetTexture() { return m_Texture; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  float GetOffset() const { return m_Offset; }
  void SetOffset(float offset) { m_Offset = offset; }

 private:
  CD3DTexture m_Texture;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  float m_Offset = 0.0f;  // in texture widths, 0..1
};

// The large picture cut into three 800 x 432 strips, one texture each.
class CBackdropStrips {
 public:
  static constexpr int kStripCount = 3;

  CBackdropStrips() = default;
  virtual ~CBackdropStrips();
  CBackdropStrips(const CBackdropStrips&) = delete;
  CBackdropStrips& operator=(const CBackdropStrips&) = delete;

  // Strip 0 at once; the others, which the backdrop never draws, when first asked for.
  bool Load();
  void Release();
  void Draw(int index);
  bool IsLoaded() { return m_Textures[0].IsCreated(); }
  CD3DTexture& GetTexture(int index);

 private:
  // Creates strip i's texture and fills it from the file's bytes.
  void _Make(int index, const std::vector<uint8_t>& bytes);

  CD3DTexture m_Textures[kStripCount];
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int m_TextureSize = 0;
  bool m_Pending[kStripCount] = {};
};

class CMenuBackdrop {
 public:
  CMenuBackdrop();
  virtual ~CMenuBackdrop();
  CMenuBackdrop(const CMenuBackdrop&) = delete;
  CMenuBackdrop& operator=(const CMenuBackdrop&) = delete;

  bool Load();
  bool IsLoaded();
  void Release();
  void ShowBands() { m_Bands = 1; }
  void HideBands() { m_Bands = 0; }
  bool AreBandsShown() const { return m_Bands != 0; }
  void SetFirstSwitch() { m_First = 1; }
  void ClearFirstSwitch() { m_First = 0; }
  bool GetFirstSwitch() const { return m_First != 0; }
  void Update();
  void Draw();
  void Restore();

  CBackdropScroller& GetScroller() { return m_Scroller; }
  CBackdropStrips& GetStrips() { return m_Strips; }
  CImage& GetBand(int index) { return index == 0 ? m_TopBand : m_BottomBand; }

 private:
  CImage m_TopBand;
  CImage m_BottomBand;
  CBackdropScroller m_Scroller;
  CBackdropStrips m_Strips;
  // Stands in for the scroller and strips where the thread draws without Direct3D.
  CSoftBackdropLayers m_Soft;
  uint8_t m_First = 0;
  uint8_t m_Bands = 0;
};
