// The Direct3D form of a rendered string: the text is drawn on the CPU by a temporary text
// image, its colour and alpha planes are converted into a staging surface of the texture format
// and copied into a tiled image of the default pool, which then draws like any other picture.
// Default-pool textures go with the device, so the object keeps its text to render it again
// after a reset. Application thread only.
//
// Colours at this interface are ARGB; the font keeps its text colour red-low, as GDI does.
#pragma once

#include <string>
#include <utility>

#include "engine/effects/Font.h"
#include "engine/graphics/D3DTiledImage.h"

class CTextTexture : public CD3DImage, public ID3DDeviceResource {
 public:
  CTextTexture();
  ~CTextTexture() override;
  CTextTexture(const CTextTexture&) = delete;
  CTextTexture& operator=(const CTextTexture&) = delete;

  // CD3DImage: the picture operations are the tiled image's.
  void Release() override;
  bool IsCreated() override { return m_Image.IsCreated(); }
  int GetColumnCount() override { return m_Image.GetColumnCount(); }
  int GetRowCount() override { return m_Image.GetRowCount(); }
  CD3DTexture* GetTile(int column, int row) override { return m_Image.GetTile(column, row); }
  std::pair<int, int> GetSize() override { return m_Image.GetSize(); }
  std::pair<int, int> GetTiledSize() override { return m_Image.GetTiledSize(); }
  D3DFORMAT GetFormat() override { return m_Image.GetFormat(); }
  D3DPOOL GetPool() override { return m_Image.GetPool(); }
  void SetUseAlpha(bool useAlpha) override { m_Image.SetUseAlpha(useAlpha); }
  bool GetUseAlpha() override { return m_Image.GetUseAlpha(); }
  void SetPixel(int x, int y, D3DCOLOR color) override { m_Image.SetPixel(x, y, color); }
  D3DCOLOR GetPixel(int x, int y) override { return m_Image.GetPixel(x, y); }
  bool Fill(D3DCOLOR color) override { return m_Image.Fill(color); }
  bool FillRect(D3DCOLOR color, int left, int top, int right, int bottom) override {
    return m_Image.FillRect(color, left, top, right, bottom);
  }
  bool FillColor(D3DCOLOR color) override { return m_Image.FillColor(color); }
  bool FillRectColor(D3DCOLOR color, int left, int top, int right, int bottom) override {
    return m_Image.FillRectColor(color, left, top, right, bottom);
  }
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color, DrawHook before,
                    DrawHook after) override {
    return m_Image.DrawStretchF(destination, source, color, before, after);
  }
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color, DrawHook before,
                   DrawHook after) override {
    return m_Image.DrawStretch(destination, source, color, before, after);
  }
  bool Draw(int x, int y, D3DCOLOR color, DrawHook before, DrawHook after) override {
    return m_Image.Draw(x, y, color, before, after);
  }
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix, D3DCOLOR color,
                              DrawHook before, DrawHook after) override {
    return m_Image.DrawStretchFWithMatrix(destination, source, matrix, color, before, after);
  }
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix, D3DCOLOR color,
                             DrawHook before, DrawHook after) override {
    return m_Image.DrawStretchWithMatrix(destination, source, matrix, color, before, after);
  }
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color, DrawHook before,
                      DrawHook after) override {
    return m_Image.DrawWithMatrix(x, y, matrix, color, before, after);
  }
  bool DrawTransformed(int x, int y, const Matrix4& matrix, D3DCOLOR color) override {
    return m_Image.DrawTransformed(x, y, matrix, color);
  }
  bool CopyFromSurface(CD3DSurface* surface, int x, int y, int sourceX, int sourceY, int width,
                       int height) override {
    return m_Image.CopyFromSurface(surface, x, y, sourceX, sourceY, width, height);
  }
  bool CopyFromImage(CD3DImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override {
    return m_Image.CopyFromImage(source, x, y, sourceX, sourceY, width, height);
  }

  // Renders the text in a text-image style into a new texture of the format (A4R4G4B4 in place
  // of a 32-bit format the device cannot texture from). A text that renders to nothing keeps the
  // previous picture; any later failure leaves the object empty. registerResource makes the
  // texture render itself again after a device reset.
  virtual bool Create(const std::string& text, int style, D3DFORMAT format, bool registerResource);
  // Recolours the current picture at once, keeping its shapes; also the colour of later renders.
  virtual void SetColor(D3DCOLOR color);
  virtual void SetShadowOffset(int x, int y);
  virtual void SetShadowColor(D3DCOLOR color);
  // Clamped to 0-255.
  virtual void SetShadowAlpha(int alpha);
  // Always opaque: the font keeps no alpha.
  virtual D3DCOLOR GetColor();
  virtual std::pair<int, int> GetShadowOffset();
  virtual D3DCOLOR GetShadowColor();
  virtual int GetShadowAlpha();
  virtual int GetStyle();
  // For the caller to change face, size and the rest before Create.
  virtual CFont* GetFont();
  // How much larger than the plain text the style made the picture.
  virtual std::pair<int, int> GetMargin();

  // ID3DDeviceResource
  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override { Release(); }

  CD3DTiledImage* GetTiledImage() { return &m_Image; }

 private:
  struct RestoreRecord {
    bool pending = false;
    std::string text;
    int style = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
  };

  bool _Build(const std::string& text, int style, D3DFORMAT format);
  bool _Recolour(D3DCOLOR color);

  CD3DTiledImage m_Image;
  CFont m_Font;
  std::string m_Text;
  int m_Style = 0;
  D3DCOLOR m_ShadowColor = 0;
  int m_ShadowX = 0;
  int m_ShadowY = 0;
  int m_ShadowAlpha = 255;
  int m_MarginX = 0;
  int m_MarginY = 0;
  RestoreRecord m_Restore;
};
