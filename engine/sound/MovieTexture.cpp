/*
 * Builds a filter graph that ends in a renderer of its own, which turns each RGB24 picture into
 * the texture's pixel format. The streaming thread writes converted pictures to a staging buffer
 * and raises a pending flag; GetTexture, called by the application, copies the latest one into the
 * texture. One mutex guards the buffer and the flag. The player owns the graph and the renderer
 * and lets go of both in Close.
 */
#include "engine/sound/MovieTexture.h"

#include <cstring>

#include "engine/foundation/app/AppManager.h"
#include "engine/sound/DirectShow.h"

const CLSID CTextureRenderer::kClassId = {0x71771540u, 0x2017, 0x11CF, {0xAE, 0x26, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};

namespace {

// Destination row y from source row height - 1 - y, one pixel at a time through Pixel.
template <class Out, class Pixel>
void ConvertRows(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height, Pixel pixel) {
  for (int y = 0; y < height; ++y) {
    // Each row start is computed afresh, so the padding at the end of a source row is skipped.
    // With height 3 and stride 8, row 0 starts at byte 16 and row 2 at byte 0. The cast to size_t
    // comes before the multiplication, which keeps large pictures from overflowing int.
    const uint8_t* s = src + static_cast<size_t>(height - 1 - y) * srcStride;
    Out* d = reinterpret_cast<Out*>(static_cast<uint8_t*>(dst) + static_cast<size_t>(y) * dstPitch);
    for (int x = 0; x < width; ++x, s += 3) d[x] = pixel(s[0], s[1], s[2]);
  }
}

// Keeps the top 3 bits of red and green and the top 2 of blue: r 255, g 128, b 64 gives 0xE0 |
// 0x10 | 0x01 = 0xF1.
uint8_t R3G3B2(uint32_t b, uint32_t g, uint32_t r) { return static_cast<uint8_t>((r & 0xE0) | ((g & 0xE0) >> 3) | (b >> 6)); }

}  // namespace

// The texture's bytes lie in the same B, G, R order as the source, so whole rows are copied and
// only their order is reversed.
void ConvertRowsR8G8B8(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height) {
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(dst) + static_cast<size_t>(y) * dstPitch,
                src + static_cast<size_t>(height - 1 - y) * srcStride, static_cast<size_t>(width) * 3);
}

// The source has no alpha, so every pixel is made opaque: b 0x10, g 0x20, r 0x30 gives 0xFF302010.
void ConvertRowsA8R8G8B8(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height) {
  ConvertRows<uint32_t>(dst, src, dstPitch, srcStride, width, height,
                        [](uint32_t b, uint32_t g, uint32_t r) { return 0xFF000000u | r << 16 | g << 8 | b; });
}

void ConvertRowsX8R8G8B8(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height) {
  ConvertRows<uint32_t>(dst, src, dstPitch, srcStride, width, height,
                        [](uint32_t b, uint32_t g, uint32_t r) { return r << 16 | g << 8 | b; });
}

void ConvertRowsR5G6B5(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height) {
  ConvertRows<uint16_t>(dst, src, dstPitch, srcStride, width, height, [](uint32_t b, uint32_t g, uint32_t r) {
    // The low bits are cut off without rounding: r 255, g 128, b 8 gives 0xF800 | 0x0400 | 0x0001
    // = 0xFC01.
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
  });
}

void ConvertRowsX1R5G5B5(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height) {
  ConvertRows<uint16_t>(dst, src, dstPitch, srcStride, width, height, [](uint32_t b, uint32_t g, uint32_t r) {
    // Green loses a bit compared with R5G6B5 and red moves down one place, which leaves the top
    // bit 0: white becomes 0x7FFF.
    return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
  });
}

void ConvertRowsA1R5G5B5(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height) {
  ConvertRows<uint16_t>(dst, src, dstPitch, srcStride, width, height, [](uint32_t b, uint32_t g, uint32_t r) {
    // As X1R5G5B5 but with the alpha bit set, so white becomes 0xFFFF.
    return static_cast<uint16_t>(0x8000 | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
  });
}

void ConvertRowsA4R4G4B4(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height) {
  ConvertRows<uint16_t>(dst, src, dstPitch, srcStride, width, height, [](uint32_t b, uint32_t g, uint32_t r) {
    // Green's top four bits are already in place and need no shift: r 0x80, g 0x40, b 0x20 gives
    // 0xF842.
    return static_cast<uint16_t>(0xF000 | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4);
  });
}

void ConvertRowsR3G3B2(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height) {
  ConvertRows<uint8_t>(dst, src, dstPitch, srcStride, width, height, R3G3B2);
}

void ConvertRowsA8R3G3B2(void* dst, const uint8_t* src, int dstPitch, int srcStride, int width, int height) {
  ConvertRows<uint16_t>(dst, src, dstPitch, srcStride, width, height, [](uint32_t b, uint32_t g, uint32_t r) {
    return static_cast<uint16_t>(0xFF00 | R3G3B2(b, g, r));
  });
}

FrameConverter FrameConverterOf(D3DFORMAT format, int* bytesPerPixel) {
  struct Row {
    D3DFORMAT format;
    FrameConverter converter;
    int bytes;
  };
  // X4R4G4B4 shares the A4R4G4B4 converter, since its top four bits are ignored. The byte count
  // must agree with the type the converter writes, because the staging buffer is sized from it.
  static const Row kRows[] = {
      {D3DFMT_R8G8B8, ConvertRowsR8G8B8, 3},     {D3DFMT_A8R8G8B8, ConvertRowsA8R8G8B8, 4},
      {D3DFMT_X8R8G8B8, ConvertRowsX8R8G8B8, 4}, {D3DFMT_R5G6B5, ConvertRowsR5G6B5, 2},
      {D3DFMT_X1R5G5B5, ConvertRowsX1R5G5B5, 2}, {D3DFMT_A1R5G5B5, ConvertRowsA1R5G5B5, 2},
      {D3DFMT_A4R4G4B4, ConvertRowsA4R4G4B4, 2}, {D3DFMT_X4R4G4B4, ConvertRowsA4R4G4B4, 2},
      {D3DFMT_R3G3B2, ConvertRowsR3G3B2, 1},     {D3DFMT_A8R3G3B2, ConvertRowsA8R3G3B2, 2},
  };
  for (const Row& row : kRows)
    if (row.format == format) {
      if (bytesPerPixel != nullptr) *bytesPerPixel = row.bytes;
      return row.converter;
    }
  if (bytesPerPixel != nullptr) *bytesPerPixel = 0;
  return nullptr;
}

CTextureRenderer::CTextureRenderer(CMovieTexture* player, LPUNKNOWN outer, HRESULT* result)
    : CBaseVideoRenderer(kClassId, nullptr, outer, result), m_Player(player) {}

// The converters read three bytes a pixel, so RGB24 is the one subtype accepted; the graph has to
// decode the movie to that before it can connect.
HRESULT CTextureRenderer::CheckMediaType(const CMediaType* type) {
  if (type == nullptr || *type->FormatType() != FORMAT_VideoInfo) return E_INVALIDARG;
  if (*type->Type() == MEDIATYPE_Video && *type->Subtype() == MEDIASUBTYPE_RGB24) return S_OK;
  return E_FAIL;
}

HRESULT CTextureRenderer::SetMediaType(const CMediaType* type) {
  // The format block is checked for presence and length before it is read as a VIDEOINFOHEADER.
  if (type == nullptr || type->Format() == nullptr || type->FormatLength() < sizeof(VIDEOINFOHEADER)) return E_FAIL;
  const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->Format());
  m_Width = info->bmiHeader.biWidth;
  m_Height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  // Rows are padded to 4 bytes: a width of 5 needs 15 bytes and gets 16.
  m_Stride = MovieSourceStride(m_Width);
  if (!m_Texture.Create(m_Width, m_Height, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, true)) return E_FAIL;
  std::lock_guard<std::mutex> guard(m_Lock);
  // The converter is chosen from the format the texture reports, not the one requested, so the two
  // match even if they differ. It stays null for a format without one, and DoRenderSample then
  // drops the pictures.
  m_Converter = FrameConverterOf(m_Texture.GetFormat(), &m_PixelBytes);
  return S_OK;
}

HRESULT CTextureRenderer::DoRenderSample(IMediaSample* sample) {
  if (!m_Texture.IsCreated()) return E_FAIL;
  BYTE* bits = nullptr;
  // A sample without data is skipped with S_OK, so the stream goes on.
  if (sample == nullptr || FAILED(sample->GetPointer(&bits)) || bits == nullptr) return S_OK;
  std::lock_guard<std::mutex> guard(m_Lock);
  // A sample shorter than the format says would be read past its end: dropped.
  if (sample->GetActualDataLength() < static_cast<LONG>(static_cast<size_t>(m_Stride) * m_Height)) {
    // For width 5 and height 4 the stride is 16, so anything below 64 bytes lands here.
    ++m_Rejected;
    return S_OK;
  }
  if (m_Converter == nullptr) return S_OK;
  // The staging rows are packed without padding, so the pitch passed on is simply width x bytes a
  // pixel. A picture not yet fetched is overwritten: only the latest is kept.
  m_Staging.resize(static_cast<size_t>(m_Width) * m_Height * m_PixelBytes);
  m_Converter(m_Staging.data(), bits, m_Width * m_PixelBytes, m_Stride, m_Width, m_Height);
  m_Pending = true;
  return S_OK;
}

CD3DTexture* CTextureRenderer::GetTexture() {
  std::lock_guard<std::mutex> guard(m_Lock);
  // If the texture cannot be locked, the flag stays set and the next call tries again. The mutex
  // is held during the copy, so the streaming thread waits rather than changing the picture
  // halfway.
  if (m_Pending && m_Texture.Lock()) {
    auto* bits = static_cast<uint8_t*>(m_Texture.GetBits());
    const int pitch = m_Texture.GetPitch();
    const size_t row = static_cast<size_t>(m_Width) * m_PixelBytes;
    // Copied row by row because the texture's pitch may be larger than the packed row.
    for (int y = 0; y < m_Height && bits != nullptr; ++y)
      std::memcpy(bits + static_cast<size_t>(y) * pitch, m_Staging.data() + y * row, row);
    m_Texture.Unlock();
    m_Pending = false;
  }
  return m_Texture.IsCreated() ? &m_Texture : nullptr;
}

// Registers the window's holder up front; OpenFile fails if Get does not find it.
CMovieTexture::CMovieTexture() { GetDirectShowManager().Initialize(CAppManager::GetHWnd()); }

CMovieTexture::~CMovieTexture() {
  if (m_Graph != nullptr && m_Control != nullptr) m_Control->Stop();
  // The base destructor releases nothing, so the graph and the renderer have to be let go here.
  Close();
}

// The early returns leave whatever was built so far in the members. Open cleans up by calling
// Close; a caller that uses OpenFile directly must do so itself.
bool CMovieTexture::OpenFile(const char* path) {
  Close();
  CDirectShow* holder = GetDirectShowManager().Get(CAppManager::GetHWnd());
  if (holder == nullptr) return false;
  m_Graph = holder->CreateFilterGraph();
  if (m_Graph == nullptr) return false;
  WCHAR wide[260];
  if (!ToMoviePath(path, wide)) return false;
  HRESULT hr = S_OK;
  m_Renderer = new CTextureRenderer(this, nullptr, &hr);
  if (FAILED(hr)) return false;
  // The renderer is added before Render so that the graph can connect to it instead of opening a
  // video window.
  if (FAILED(m_Graph->AddFilter(m_Renderer, u"TEXTURERENDERER"))) return false;
  IBaseFilter* source = nullptr;
  if (FAILED(m_Graph->AddSourceFilter(wide, u"SOURCE", &source))) return false;
  IPin* in = nullptr;
  IPin* out = nullptr;
  // Each step runs only if the one before succeeded. The input pin is looked up just to confirm it
  // exists. Both pins start as null, so the releases below work wherever the chain broke off.
  hr = m_Renderer->FindPin(u"In", &in);
  if (SUCCEEDED(hr)) hr = source->FindPin(u"Output", &out);
  if (SUCCEEDED(hr)) hr = m_Graph->Render(out);
  if (out != nullptr) out->Release();
  if (in != nullptr) in->Release();
  source->Release();
  if (FAILED(hr)) return false;
  _QueryControls();
  return true;
}

void CMovieTexture::Close() {
  // Stopping comes first so that no picture is being delivered while the interfaces, the graph and
  // then the renderer are released. With nothing open it does nothing.
  if (m_Control != nullptr) m_Control->Stop();
  _ReleaseControls();
  _ReleaseGraph();
  if (m_Renderer != nullptr) m_Renderer->Release();
  m_Renderer = nullptr;
}

// The texture belongs to the renderer, so the pointer must not be kept past Close or the next
// OpenFile.
CD3DTexture* CMovieTexture::GetTexture() { return m_Renderer != nullptr ? m_Renderer->GetTexture() : nullptr; }
