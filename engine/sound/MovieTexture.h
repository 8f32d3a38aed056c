// A movie played into a Direct3D texture instead of a window: a video renderer of our own takes
// every RGB24 picture and converts it to the texture's pixel format. Transport, position, rate,
// volume and balance are those of the window player. No scene of the game draws one.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/graphics/D3DTexture.h"
#include "engine/sound/MovieControls.h"

// Frame converters: the source is a bottom-up RGB24 picture (bytes B, G, R a pixel, rows
// srcStride bytes apart), so destination row y takes source row height - 1 - y.
void ConvertRowsR8G8B8(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);
void ConvertRowsA8R8G8B8(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);
void ConvertRowsX8R8G8B8(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);
void ConvertRowsR5G6B5(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);
void ConvertRowsX1R5G5B5(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);
void ConvertRowsA1R5G5B5(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);
void ConvertRowsA4R4G4B4(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);
void ConvertRowsR3G3B2(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);
void ConvertRowsA8R3G3B2(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);

typedef void (*FrameConverter)(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height);
// The converter of a texture format and its bytes a pixel; null (and 0) for formats without one.
FrameConverter FrameConverterOf(D3DFORMAT format, int* bytesPerPixel = nullptr);
// Bytes of a source row: width x 3 rounded up to a multiple of 4.
inline int MovieSourceStride(int width) { return (width * 3 + 3) & ~3; }

class CMovieTexture;

// The renderer filter. The streaming thread converts each picture into a second buffer; the
// texture takes it on the application thread (GetTexture), so the texture is only ever written
// where it is drawn and a picture is never shown half copied.
class CTextureRenderer : public CBaseVideoRenderer {
 public:
  static const CLSID kClassId;
  CTextureRenderer(CMovieTexture* player, LPUNKNOWN outer, HRESULT* result);

  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetStride() const { return m_Stride; }
  // The texture with the latest picture in it.
  CD3DTexture* GetTexture();
  // Pictures refused for a length that does not match the format.
  int GetRejectedSamples() const { return m_Rejected; }

 protected:
  ~CTextureRenderer() override = default;

 private:
  [[maybe_unused]] CMovieTexture* m_Player;
  int m_Width = 0;
  int m_Height = 0;
  int m_Stride = 0;
  CD3DTexture m_Texture;
  std::mutex m_Lock;
  FrameConverter m_Converter = nullptr;
  int m_PixelBytes = 0;
  std::vector<uint8_t> m_Staging;
  bool m_Pending = false;
  int m_Rejected = 0;
};

class CMovieTexture : public CMovieControls {
 public:
  CMovieTexture();
  ~CMovieTexture() override;

  bool OpenFile(const char* path) override;
  void Close() override;
  CD3DTexture* GetTexture();
  CTextureRenderer* GetRenderer() { return m_Renderer; }

 private:
  CTextureRenderer* m_Renderer = nullptr;
};
