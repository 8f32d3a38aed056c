/*
 * Exercises the D3DX helpers on the software device: result-code names, the point transform, and
 * BMP loading with scaling. MakeBmp builds pictures in memory from a function of (x, y); the tests
 * load them into textures or surfaces, read them back through locks, and compare single pixels or
 * one digest of a whole surface. The digests pin exact filter output, so they also depend on the
 * picture generators and the digest arithmetic staying as they are. Tests that create objects must
 * release them or hand them to Own before TearDown counts what is left.
 */
#include "platform/d3d8/d3dx8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/tests/D3D8Fixture.h"

namespace {

using namespace d3d8test;

// length is passed on as the buffer size and must be at least 1, since the result is read as a
// terminated string. The call has to succeed even for a code without a name.
std::string ErrorName(HRESULT hr, UINT length = 2047) {
  std::vector<char> buffer(length);
  EXPECT_EQ(D3DXGetErrorStringA(hr, buffer.data(), length), D3D_OK);
  return buffer.data();
}

TEST(D3DX, NamesResultCodes) {
  EXPECT_EQ(ErrorName(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
  EXPECT_EQ(ErrorName(D3DERR_DEVICENOTRESET), "D3DERR_DEVICENOTRESET");
  EXPECT_EQ(ErrorName(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
  EXPECT_EQ(ErrorName(D3DERR_NOTAVAILABLE), "D3DERR_NOTAVAILABLE");
  EXPECT_EQ(ErrorName(D3DERR_OUTOFVIDEOMEMORY), "D3DERR_OUTOFVIDEOMEMORY");
  EXPECT_EQ(ErrorName(E_OUTOFMEMORY), "E_OUTOFMEMORY");
  EXPECT_EQ(ErrorName(D3D_OK), "D3D_OK");
  EXPECT_EQ(ErrorName(D3DXERR_INVALIDDATA), "D3DXERR_INVALIDDATA");
  EXPECT_EQ(ErrorName(static_cast<HRESULT>(0x8123ABCDu)), "Unknown");
  // Six bytes hold five characters and the terminator, so a long name is cut short and the call
  // still succeeds.
  EXPECT_EQ(ErrorName(D3DERR_DEVICELOST, 6), "D3DER");
}

TEST(D3DX, TransformsPointsWithTheProjectiveDivide) {
  // Points are row vectors, so _41 is the x translation: x = 1 * 2 + 10 = 12, y = 2 * 3 = 6, and z
  // stays 3 while w is 1.
  D3DXMATRIX m = {};
  m._11 = 2.0f;
  m._22 = 3.0f;
  m._33 = 1.0f;
  m._41 = 10.0f;
  m._44 = 1.0f;
  D3DXVECTOR3 in(1.0f, 2.0f, 3.0f), out;
  D3DXVec3TransformCoord(&out, &in, &m);
  EXPECT_FLOAT_EQ(out.x, 12.0f);
  EXPECT_FLOAT_EQ(out.y, 6.0f);
  EXPECT_FLOAT_EQ(out.z, 3.0f);
  m._34 = 1.0f;  // w = z + 1 = 4
  D3DXVec3TransformCoord(&out, &in, &m);
  // The same sums are now divided by 4: 12 / 4 = 3 and 6 / 4 = 1.5.
  EXPECT_FLOAT_EQ(out.x, 3.0f);
  EXPECT_FLOAT_EQ(out.y, 1.5f);
}

// A bottom-up BMP of the given depth; pixel (x, y) of the top-down picture is fn(x, y).
std::vector<uint8_t> MakeBmp(int w, int h, int bits, uint32_t (*fn)(int, int)) {
  // BMP rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and are
  // stored in 16.
  int rowBytes = ((w * bits / 8) + 3) & ~3;
  int paletteBytes = bits == 8 ? 1024 : 0;
  // 54 is the 14-byte file header plus the 40-byte info header; an 8-bit file adds 256 palette
  // entries of four bytes. Filling with zeros also sets the header fields not written below, among
  // them the compression, which then means uncompressed.
  std::vector<uint8_t> file(54 + paletteBytes + rowBytes * h, 0);
  // Writes little-endian whatever the host's byte order. The fields must sit at their fixed BMP
  // offsets: file size at 2, pixel offset at 10, info header size at 14, width at 18 and height at
  // 22.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54 + paletteBytes);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  // A positive height marks the rows as stored bottom-up, which the row placement below relies on.
  put32(22, static_cast<uint32_t>(h));
  file[26] = 1;
  file[28] = static_cast<uint8_t>(bits);
  // The palette is a grey ramp: entry i has i in all three channels, so a pixel's index can be
  // read back from any one of them.
  if (bits == 8)
    for (int i = 0; i < 256; ++i) put32(54 + i * 4, static_cast<uint32_t>(i * 0x010101));
  for (int y = 0; y < h; ++y) {
    // The top row goes last in the file: with h = 3, y = 0 is written to stored row 2.
    uint8_t* row = &file[54 + paletteBytes + static_cast<size_t>(h - 1 - y) * rowBytes];
    for (int x = 0; x < w; ++x) {
      uint32_t c = fn(x, y);
      // An 8-bit picture keeps only the low byte of fn as the palette index. Otherwise the bytes
      // go out as blue, green, red and, at 32 bits, the top byte of fn.
      if (bits == 8) row[x] = static_cast<uint8_t>(c);
      else
        for (int i = 0; i < bits / 8; ++i) row[x * (bits / 8) + i] = static_cast<uint8_t>(c >> (8 * i));
    }
  }
  return file;
}

// Away from the corner, x * 40 + y * 256 gives every pixel of a 5 by 3 picture its own value: (4,
// 0) is 0x0000A0 and (2, 2) is 0x000250.
uint32_t GreenCorner(int x, int y) { return (x == 0 && y == 0) ? 0x00FF00u : static_cast<uint32_t>(x * 40 + y * 0x100); }

TEST_F(D3D8Test, TexturesFromBmpFilesInMemory) {
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    std::vector<uint8_t> bmp = MakeBmp(5, 3, bits, GreenCorner);
    D3DXIMAGE_INFO info = {};
    IDirect3DTexture8* texture = nullptr;
    // The key carries full alpha because pixels of the file count as opaque. That holds for the
    // 32-bit file too: its fourth byte is 0, yet the pixels below are expected with alpha 0xFF.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, bmp.data(), static_cast<UINT>(bmp.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                  D3DX_FILTER_NONE, D3DX_DEFAULT, 0xFF00FF00u, &info, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(info.Width, 5u);
    EXPECT_EQ(info.Height, 3u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    EXPECT_EQ(ReadPixel(level, 0, 0), 0u);  // the colour key: transparent black
    EXPECT_EQ(ReadPixel(level, 4, 0), 0xFF0000A0u);
    EXPECT_EQ(ReadPixel(level, 2, 2), 0xFF000250u);
    // Both references are given back inside the loop, because the next pass declares new pointers
    // and TearDown expects no live objects.
    level->Release();
    texture->Release();
  }
}

TEST_F(D3D8Test, PalettedBmpAndScaledRenderTargetTextures) {
  std::vector<uint8_t> bmp = MakeBmp(4, 4, 8, [](int x, int y) { return static_cast<uint32_t>(x * 16 + y); });
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, bmp.data(), static_cast<UINT>(bmp.size()), 8, 8, 1,
                                                D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                D3DX_FILTER_POINT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3D_OK);
  Own(texture);
  IDirect3DSurface8* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  Own(level);
  IDirect3DSurface8* copy = nullptr;
  // A render target texture in the default pool cannot be locked, so its pixels are copied to an
  // image surface for reading.
  device->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &copy);
  Own(copy);
  ASSERT_EQ(device->CopyRects(level, nullptr, 0, copy, nullptr), D3D_OK);
  EXPECT_EQ(ReadPixel(copy, 5, 2) & 0xFFu, 2u * 16 + 1);  // point-doubled texel (2, 1)
}

TEST_F(D3D8Test, CorruptBmpFilesAreRefused) {
  std::vector<uint8_t> bmp = MakeBmp(16, 16, 24, GreenCorner);
  IDirect3DTexture8* texture = nullptr;
  // The headers survive, but of the 768 pixel bytes only 146 remain, just over three rows of 48.
  std::vector<uint8_t> shortFile(bmp.begin(), bmp.begin() + 200);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, shortFile.data(), static_cast<UINT>(shortFile.size()), 0, 0, 1,
                                                0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &texture),
            D3DXERR_INVALIDDATA);
  std::vector<uint8_t> badMagic = bmp;
  badMagic[0] = 'X';
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, badMagic.data(), static_cast<UINT>(badMagic.size()), 0, 0, 1,
                                                0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &texture),
            D3DXERR_INVALIDDATA);
  std::vector<uint8_t> hugeWidth = bmp;
  // Byte 21 is the top byte of the width, so 16 becomes 0x7F000010.
  hugeWidth[21] = 0x7F;  // width far beyond the data
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, hugeWidth.data(), static_cast<UINT>(hugeWidth.size()), 0, 0, 1,
                                                0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &texture),
            D3DXERR_INVALIDDATA);
  // The pointer began as null, so this shows that none of the three refused loads handed out a
  // texture.
  EXPECT_EQ(texture, nullptr);
}

// A 32-bit file with bit fields: the three masks after the header, the pixels after them.
std::vector<uint8_t> WithBitFields(std::vector<uint8_t> bmp, uint32_t red, uint32_t green, uint32_t blue) {
  // The file is taken by value, so the caller's copy stays usable for another set of masks. It
  // must have no palette, because the masks go in at offset 54, where the pixels began.
  std::vector<uint8_t> masks;
  for (uint32_t mask : {red, green, blue})
    for (int i = 0; i < 4; ++i) masks.push_back(static_cast<uint8_t>(mask >> (8 * i)));
  bmp.insert(bmp.begin() + 54, masks.begin(), masks.end());
  auto put32 = [&bmp](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // These two fields must be written after the insertion: the file has grown by 12 bytes and the
  // pixels now start at 54 + 12 = 66.
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 66);
  put32(30, 3);  // BI_BITFIELDS
  return bmp;
}

TEST_F(D3D8Test, BitFieldsAreReadOnlyInTheUsualLayout) {
  std::vector<uint8_t> plain = MakeBmp(5, 3, 32, GreenCorner);
  auto load = [this](const std::vector<uint8_t>& bmp, IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileInMemoryEx(device, bmp.data(), static_cast<UINT>(bmp.size()), D3DX_DEFAULT,
                                               D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, texture);
  };
  IDirect3DTexture8* texture = nullptr;
  // These masks describe the byte order that a plain 32-bit file has anyway, so the pixels must
  // read the same as without them.
  ASSERT_EQ(load(WithBitFields(plain, 0xFF0000u, 0xFF00u, 0xFFu), &texture), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  EXPECT_EQ(ReadPixel(level, 4, 0), 0xFF0000A0u);
  level->Release();
  texture->Release();
  // Cleared so that the last check tells a refused load from the pointer left by the first one.
  texture = nullptr;
  // Red and blue swapped would come out with the wrong colours: refused.
  EXPECT_EQ(load(WithBitFields(plain, 0xFFu, 0xFF00u, 0xFF0000u), &texture), D3DXERR_INVALIDDATA);
  EXPECT_EQ(texture, nullptr);
}

TEST_F(D3D8Test, SurfacesFilledFromARectangleWithTheTriangleFilter) {
  // Pairs of columns and rows of equal colour: halving averages blocks of four.
  std::vector<uint8_t> bmp = MakeBmp(8, 4, 24, [](int x, int y) {
    return x < 4 ? (y < 2 ? 0x000000u : 0x0000FFu) : (y < 2 ? 0x00FF00u : 0xFFFFFFu);
  });
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  Own(texture);
  IDirect3DSurface8* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  Own(level);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, nullptr, bmp.data(), static_cast<UINT>(bmp.size()),
                                            nullptr, D3DX_FILTER_TRIANGLE, 0, nullptr),
            D3D_OK);
  EXPECT_EQ(ReadPixel(level, 0, 0), 0xFF000000u);
  EXPECT_EQ(ReadPixel(level, 3, 1), 0xFFFFFFFFu);
  // This pixel comes from columns 2 and 3, right beside the colour change at column 4. It stays
  // pure black only if the filter takes nothing from across that edge.
  EXPECT_EQ(ReadPixel(level, 1, 0), 0xFF000000u);
  // The right half only, with pure green keyed out.
  RECT right = {4, 0, 8, 4};
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, nullptr, bmp.data(), static_cast<UINT>(bmp.size()), &right,
                                            D3DX_FILTER_TRIANGLE, 0xFF00FF00u, nullptr),
            D3D_OK);
  // The pixel held opaque black from the first load, so 0 shows that keyed pixels are written as
  // transparent black and not skipped.
  EXPECT_EQ(ReadPixel(level, 0, 0), 0u);
  EXPECT_EQ(ReadPixel(level, 2, 1), 0xFFFFFFFFu);
  // The right edge of 9 lies one column past the 8-pixel picture; such a rectangle is refused, not
  // clipped.
  RECT outside = {4, 0, 9, 4};
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, nullptr, bmp.data(), static_cast<UINT>(bmp.size()),
                                            &outside, D3DX_FILTER_TRIANGLE, 0, nullptr),
            D3DERR_INVALIDCALL);
}

// Every pixel of a scaled load, folded into one figure: a change in any filter's arithmetic
// (order of sums, rounding, taps) shows here.
class PixelDigest : public D3D8Test {
 protected:
  static uint64_t SurfaceDigest(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0;
    const int bytes = platform::d3d8::BytesPerPixel(desc.Format);
    // Each colour is xored in and the sum multiplied, wrapping at 64 bits, so the position of a
    // pixel counts as well as its value. Changing either constant or the walking order invalidates
    // every stored digest.
    uint64_t digest = 1469598103934665603ull;
    for (UINT y = 0; y < desc.Height; ++y) {
      // Stepping by Pitch and stopping at Width keeps row padding, whose content is not part of
      // the picture, out of the digest.
      const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
      for (UINT x = 0; x < desc.Width; ++x)
        digest = (digest ^ platform::d3d8::UnpackColor(desc.Format, platform::d3d8::ReadRaw(row + x * bytes, bytes))) *
                 1099511628211ull;
    }
    surface->UnlockRect();
    return digest;
  }
};

// One case of the table: a sw by sh picture of the given depth, loaded into a dw by dh surface and
// compared with digest. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct ScaledLoad {
  const char* name;
  int sw, sh, bits;
  RECT source;  // all zero: the whole picture
  UINT dw, dh;
  DWORD filter;
  D3DCOLOR key;
  uint64_t digest;
};

class ScaledLoads : public PixelDigest, public ::testing::WithParamInterface<ScaledLoad> {};

TEST_P(ScaledLoads, GiveTheSamePixelsAsEver) {
  const ScaledLoad& c = GetParam();
  std::vector<uint8_t> bmp = MakeBmp(c.sw, c.sh, c.bits, [](int x, int y) {
    // Unsigned arithmetic wraps the same way everywhere, so the picture is repeatable noise. About
    // one pixel in eight is pure green, which scatters keyed holes over the cases that use the
    // green key.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return (h & 7u) == 0 ? 0x00FF00u : (h ^ (h >> 15)) & 0xFFFFFFu;
  });
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(c.dw, c.dh, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  Own(texture);
  IDirect3DSurface8* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  Own(level);
  // A zero right edge stands for no rectangle, so any real cut in the table needs a right edge
  // above 0.
  const bool whole = c.source.right == 0;
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, nullptr, bmp.data(), static_cast<UINT>(bmp.size()),
                                            whole ? nullptr : &c.source, c.filter, c.key, nullptr),
            D3D_OK);
  // On a mismatch the actual digest is printed in hexadecimal, the notation the table uses.
  EXPECT_EQ(SurfaceDigest(level), c.digest) << std::hex << SurfaceDigest(level);
}

// The cases pair each filter with growing, shrinking or equal sizes, sometimes differently per
// axis: the first cuts 80 by 43 pixels and fits them into 51 by 64. Any change to the filter
// arithmetic or the noise picture requires new digests here.
INSTANTIATE_TEST_SUITE_P(
    Filters, ScaledLoads,
    ::testing::Values(
        ScaledLoad{"StripShrunkAcrossGrownDown", 240, 43, 24, {80, 0, 160, 43}, 51, 64,
                   D3DX_FILTER_TRIANGLE, 0xFF00FF00u, 0xeb3a29e7de5fa92dull},
        ScaledLoad{"ScrollerShrunk", 64, 48, 24, {}, 26, 25,
                   D3DX_FILTER_TRIANGLE, 0, 0x64f4fb26e3d9cf38ull},
        ScaledLoad{"BoxShrunk", 37, 29, 32, {}, 16, 8,
                   D3DX_FILTER_BOX, 0xFF00FF00u, 0x5bb077844a6d4d90ull},
        ScaledLoad{"LinearBothWays", 30, 20, 24, {}, 45, 13,
                   D3DX_FILTER_LINEAR, 0, 0x4088da5cb7cf0697ull},
        ScaledLoad{"PointBothWays", 30, 20, 8, {}, 17, 41,
                   D3DX_FILTER_POINT, 0, 0x462917c144e79c41ull},
        ScaledLoad{"OneAxisEqual", 40, 20, 24, {}, 40, 32,
                   D3DX_FILTER_TRIANGLE, 0xFF00FF00u, 0x52afddde8541a6a1ull},
        ScaledLoad{"OtherAxisEqual", 40, 20, 24, {}, 16, 20,
                   D3DX_FILTER_TRIANGLE, 0, 0x707894966e1223e9ull},
        ScaledLoad{"SameSize", 32, 16, 24, {}, 32, 16,
                   D3DX_FILTER_TRIANGLE, 0xFF00FF00u, 0xba232d5bbe2fc5ffull},
        ScaledLoad{"NoFilterCut", 40, 20, 24, {3, 2, 40, 20}, 16, 32,
                   D3DX_FILTER_NONE, 0xFF00FF00u, 0xd6a7bc087a11251aull},
        // The menu backdrop's own sizes: a keyed strip into 512 x 512, the scroller into 256 x 256.
        ScaledLoad{"BackdropStrip", 2400, 432, 24, {800, 0, 1600, 432}, 512, 512,
                   D3DX_FILTER_TRIANGLE, 0xFF00FF00u, 0x3e1c01b24930a689ull},
        ScaledLoad{"BackdropScroller", 640, 480, 24, {}, 256, 256,
                   D3DX_FILTER_TRIANGLE, 0, 0x5cd3b6238d356e18ull},
        ScaledLoad{"TriangleGrownBothWays", 13, 9, 24, {}, 40, 31,
                   D3DX_FILTER_TRIANGLE, 0xFF00FF00u, 0xea5524a3368648aaull},
        ScaledLoad{"OneColumnGrown", 1, 5, 24, {}, 7, 3,
                   D3DX_FILTER_TRIANGLE, 0, 0xb2d42ef1083015fbull},
        ScaledLoad{"BoxManyTaps", 97, 61, 32, {}, 5, 3,
                   D3DX_FILTER_BOX, 0xFF00FF00u, 0x67913ceb0d846dc0ull},
        ScaledLoad{"PointCutShrunk", 50, 40, 24, {7, 5, 47, 38}, 13, 9,
                   D3DX_FILTER_POINT, 0xFF00FF00u, 0x5f691d161bcb661bull},
        // Halves of two channel values: many sums land on exactly .5.
        ScaledLoad{"BoxHalved", 24, 16, 24, {}, 12, 8,
                   D3DX_FILTER_BOX, 0, 0x9ca78352cd9d00adull}),
    [](const ::testing::TestParamInfo<ScaledLoad>& info) { return std::string(info.param.name); });

TEST_F(PixelDigest, MipLevelsOfAScaledTextureGiveTheSamePixelsAsEver) {
  std::vector<uint8_t> bmp =
      MakeBmp(50, 30, 24, [](int x, int y) { return static_cast<uint32_t>(x * 0x050301 + y * 0x010907); });
  IDirect3DTexture8* texture = nullptr;
  // Zero mip levels asks for the full chain: 64 by 32 halves down to 1 by 1 in seven levels. The
  // 50 by 30 picture is scaled to the top size, and the smaller levels go through the mip filter.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, bmp.data(), static_cast<UINT>(bmp.size()), 64, 32, 0, 0,
                                                D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &texture),
            D3D_OK);
  Own(texture);
  uint64_t digest = 0;
  for (UINT i = 0; i < texture->GetLevelCount(); ++i) {
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(i, &level);
    // Multiplying by 31 before adding makes the order of the levels count, so two levels with
    // swapped contents would not go unnoticed.
    digest = digest * 31 + SurfaceDigest(level);
    level->Release();
  }
  EXPECT_EQ(digest, 0xc4323b6c3032a07aull) << std::hex << digest;
}

}  // namespace
