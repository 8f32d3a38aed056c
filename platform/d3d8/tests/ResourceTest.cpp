/*
 * Drives a Direct3D 8 implementation through its public interfaces and checks return codes,
 * reference counts, surface descriptions and stored pixels. The fixture supplies a live IDirect3D8
 * and a windowed 800 by 600 device, and the seam namespace changes what that implementation claims
 * to support. An object keeps the capabilities it was made with, so tests that alter caps,
 * formats, pools or display modes call RecreateDirect3D before they look for the new behaviour.
 * Pixels are read through locks, through Pixel and ReadPixel, or, for surfaces that refuse locks,
 * through CopyRects into an image surface.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/SurfaceStoragePool.h"

#include "platform/d3d8/tests/D3D8Fixture.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"

namespace {

using namespace d3d8test;
namespace seam = platform::d3d8::testing;

// The loop runs over consecutive D3DFORMAT codes, from D3DFMT_R8G8B8 at 20 to D3DFMT_X4R4G4B4 at
// 30, so it takes in formats of one, two, three and four bytes per pixel.
TEST_F(D3D8Test, ImageSurfacesOfEveryFormatLockAndDescribeThemselves) {
  for (int f = 20; f <= 30; ++f) {
    D3DFORMAT format = static_cast<D3DFORMAT>(f);
    SCOPED_TRACE(f);
    IDirect3DSurface8* surface = nullptr;
    // A width of 7 makes the pitch check meaningful: a one-byte format has 7 bytes in a row and a
    // three-byte format 21, so both need padding to reach a multiple of 4.
    ASSERT_EQ(device->CreateImageSurface(7, 3, format, &surface), D3D_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, format);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.Width, 7u);
    EXPECT_EQ(desc.Height, 3u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_GE(locked.Pitch, 7 * platform::d3d8::BytesPerPixel(format));
    EXPECT_EQ(locked.Pitch % 4, 0);
    D3DLOCKED_RECT again;
    // A surface holds one lock at a time. A second lock is refused without disturbing the first,
    // which is why the next unlock succeeds and the one after it fails.
    EXPECT_EQ(surface->LockRect(&again, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
    // RECT edges on the right and bottom are exclusive, so this covers columns 2 and 3 and rows 1
    // and 2, and its bottom of 3 may equal the surface height.
    RECT sub = {2, 1, 4, 3};
    ASSERT_EQ(surface->LockRect(&locked, &sub, 0), D3D_OK);
    surface->UnlockRect();
    // The right edge of 8 passes the width of 7. The previous lock has been undone by now, so the
    // refusal can come from the rectangle alone.
    RECT outside = {5, 0, 8, 1};
    EXPECT_EQ(surface->LockRect(&locked, &outside, 0), D3DERR_INVALIDCALL);
    surface->Release();
  }
}

// Managed and system memory textures can be locked as they are. In the default pool
// D3DUSAGE_DYNAMIC makes the difference, and a render target there stays unlockable. Creation
// itself must succeed in all five cases.
TEST_F(D3D8Test, TexturesLockByPool) {
  struct Case {
    D3DPOOL pool;
    DWORD usage;
    HRESULT lock;
  } cases[] = {{D3DPOOL_MANAGED, 0, D3D_OK},
               {D3DPOOL_SYSTEMMEM, 0, D3D_OK},
               {D3DPOOL_DEFAULT, 0, D3DERR_INVALIDCALL},
               {D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, D3D_OK},
               {D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, D3DERR_INVALIDCALL}};
  for (const Case& c : cases) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 32, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), c.lock);
    // An unlock must pair with a lock that succeeded, so the refused cases skip it.
    if (c.lock == D3D_OK) texture->UnlockRect(0);
    texture->Release();
  }
}

// Released images and texture levels leave their storage with the device for the next of the
// same size, within the pool's bounds; Reset and the device's release free it. A surface that
// outlives its device frees its own.
TEST_F(D3D8Test, ReleasedSurfaceStorageIsKeptForReuseUntilReset) {
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(64, 48, D3DFMT_A8R8G8B8, &image), D3D_OK);
  image->Release();
  EXPECT_EQ(seam::KeptSurfaceStorage(device), 1u);
  ASSERT_EQ(device->CreateImageSurface(64, 48, D3DFMT_X8R8G8B8, &image), D3D_OK);  // the same bytes
  // Both formats take four bytes per pixel, so the second image takes the kept block out of the
  // pool and the count drops from 1 to 0.
  EXPECT_EQ(seam::KeptSurfaceStorage(device), 0u);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
  // Pitch times height covers all 48 rows with their padding, so a reused block smaller than the
  // surface needs would be overrun here.
  std::memset(locked.pBits, 0x5A, static_cast<size_t>(locked.Pitch) * 48);
  image->UnlockRect();
  image->Release();

  IDirect3DTexture8* texture = nullptr;
  // Asking for 0 levels gives the full chain down to 1 by 1. For 32 by 32 that is 32, 16, 8, 4, 2
  // and 1, six levels with a block each, so 7 blocks are kept once the image's block is counted.
  ASSERT_EQ(device->CreateTexture(32, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  const size_t levels = texture->GetLevelCount();
  texture->Release();
  EXPECT_EQ(seam::KeptSurfaceStorage(device), 1u + levels);

  // All 40 images are alive together before the first release, so none can reuse another's
  // storage. Their widths run from 8 to 47, which gives 40 different sizes, and releasing them
  // brings the pool to its limit.
  std::vector<IDirect3DSurface8*> many(40, nullptr);
  for (size_t i = 0; i < many.size(); ++i)
    ASSERT_EQ(device->CreateImageSurface(static_cast<UINT>(8 + i), 8, D3DFMT_A8R8G8B8, &many[i]), D3D_OK);
  for (IDirect3DSurface8* s : many) s->Release();
  EXPECT_EQ(seam::KeptSurfaceStorage(device), platform::d3d8::SurfaceStoragePool::kMaxBlocks);

  // The back buffer width and height stay 0, which for a windowed device means the size is taken
  // from the window.
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(seam::KeptSurfaceStorage(device), 0u);

  // This image is made while the device lives and released after it. Clearing the device pointer
  // keeps later code, the fixture's included, from using a released object.
  ASSERT_EQ(device->CreateImageSurface(16, 16, D3DFMT_A8R8G8B8, &image), D3D_OK);
  device->Release();
  device = nullptr;
  ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);  // still its own pixels
  // The write shows that the pixels are still writable memory once the device and its pool have
  // gone.
  static_cast<uint32_t*>(locked.pBits)[0] = 1;
  image->UnlockRect();
  image->Release();
}

// The back buffer starts cleared; an image surface larger than any kept block is fresh, and
// fresh storage is cleared too.
TEST_F(D3D8Test, NewBackBufferAndFreshStorageStartCleared) {
  EXPECT_EQ(Pixel(0, 0), 0u);
  // The far corner of the 800 by 600 buffer, so that the first and last pixels are both looked at.
  EXPECT_EQ(Pixel(799, 599), 0u);
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(97, 5, D3DFMT_A8R8G8B8, &image), D3D_OK);
  // Steps of 32 visit columns 0, 32, 64 and 96, and 96 is the last column of the 97.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 97; x += 32) EXPECT_EQ(ReadPixel(image, x, y), 0u);
  image->Release();
}

TEST_F(D3D8Test, TextureLevelsAndSurfaceReferences) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(256, 64, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
  // The longer side sets the length of the chain: 256 halves eight times to reach 1, which makes
  // nine levels numbered 0 to 8. The shorter side stays at 1 once it gets there.
  EXPECT_EQ(texture->GetLevelCount(), 9u);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(3, &desc), D3D_OK);
  // Level n has each side shifted right by n, so level 3 of 256 by 64 is 32 by 8.
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 8u);
  EXPECT_EQ(texture->GetLevelDesc(9, &desc), D3DERR_INVALIDCALL);
  IDirect3DSurface8* level = nullptr;
  // GetSurfaceLevel hands out a counted reference, so the caller owes a Release for the level as
  // well as for the texture.
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  // The level keeps the texture alive after the texture's own reference goes.
  EXPECT_EQ(texture->Release(), 1u);
  EXPECT_EQ(level->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 256u);
  // This was the last reference, so the count reaches 0 here and the level must not be touched
  // afterwards.
  EXPECT_EQ(level->Release(), 0u);
}

// Checks creation against the default caps first, where 2048 is the largest side and any shape is
// allowed, then against stricter caps.
TEST_F(D3D8Test, TextureCreationFollowsTheCapabilities) {
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(2048, 2048, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  Own(texture);
  EXPECT_EQ(device->CreateTexture(2049, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  // The variable still held the previous texture, so finding null shows that a failed creation
  // clears the output pointer.
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(device->CreateTexture(300, 200, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  Own(texture);

  // Starting from the default caps and changing a few fields leaves the rest valid. The new limits
  // are a side of at most 1024, powers of two, and square.
  D3DCAPS8 caps = seam::DefaultCaps();
  caps.MaxTextureWidth = caps.MaxTextureHeight = 1024;
  caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
  seam::SetCaps(caps);
  EXPECT_EQ(device->CreateTexture(300, 200, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK)
      << "an object keeps the settings it was made with";
  Own(texture);
  RecreateDirect3D();
  // Each refused size breaks one of the three rules and keeps the other two: 2048 by 2048 is too
  // large, 300 by 300 is not a power of two, and 256 by 128 is not square. 256 by 256 meets them
  // all.
  EXPECT_EQ(device->CreateTexture(2048, 2048, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(300, 300, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(256, 128, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  Own(texture);
  D3DCAPS8 read;
  ASSERT_EQ(device->GetDeviceCaps(&read), D3D_OK);
  // The device reports the same limit that it has just enforced.
  EXPECT_EQ(read.MaxTextureWidth, 1024u);
}

// Moves from formats refused by default to a format and then a pool switched off through the seam.
// The code tells the cause apart: CheckDeviceFormat answers D3DERR_NOTAVAILABLE, creation in an
// unsupported format D3DERR_INVALIDCALL, and creation in a refused pool D3DERR_OUTOFVIDEOMEMORY.
TEST_F(D3D8Test, RefusedFormatsAndPools) {
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                   D3DFMT_R3G3B2),
            D3DERR_NOTAVAILABLE);
  seam::SetFormatSupported(D3DFMT_A8R8G8B8, false);
  RecreateDirect3D();
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
            D3DERR_NOTAVAILABLE);
  IDirect3DTexture8* texture = nullptr;
  // Textures and image surfaces both honour the format switch, so neither can be used to get
  // around it.
  EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  IDirect3DSurface8* surface = nullptr;
  EXPECT_EQ(device->CreateImageSurface(16, 16, D3DFMT_A8R8G8B8, &surface), D3DERR_INVALIDCALL);
  seam::SetPoolRefused(D3DPOOL_DEFAULT, true);
  RecreateDirect3D();
  // A8R8G8B8 is still switched off at this point, so a different format is used; otherwise the
  // format would fail before the pool was tried. The managed texture below shows that refusing one
  // pool leaves the others working.
  EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &texture), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
  texture->Release();
  // Render targets must live in the default pool, so asking for one in the managed pool is an
  // invalid call.
  EXPECT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3DERR_INVALIDCALL);
}

// Covers two sources of display information: the adapter's mode list, which the seam replaces and
// a new object picks up, and the desktop mode, which follows the window layer on each query.
TEST_F(D3D8Test, AdapterModesAndCapabilities) {
  UINT count = d3d->GetAdapterModeCount(0);
  ASSERT_GT(count, 0u);
  D3DDISPLAYMODE mode;
  EXPECT_EQ(d3d->EnumAdapterModes(0, 0, &mode), D3D_OK);
  // Mode indexes run from 0 to count - 1, so count itself is the first invalid one.
  EXPECT_EQ(d3d->EnumAdapterModes(0, count, &mode), D3DERR_INVALIDCALL);
  seam::SetDisplayModes({{800, 600, 60, D3DFMT_R5G6B5}});
  RecreateDirect3D();
  EXPECT_EQ(d3d->GetAdapterModeCount(0), 1u);
  // The desktop mode is the window layer's, whatever its depth.
  struct Case {
    int bits;
    D3DFORMAT format;
  } cases[] = {{15, D3DFMT_X1R5G5B5}, {16, D3DFMT_R5G6B5}, {24, D3DFMT_R8G8B8}, {32, D3DFMT_X8R8G8B8}};
  for (const Case& c : cases) {
    // No RecreateDirect3D is needed here: the same d3d and device objects report the new depth at
    // their next query.
    platform::testing::SetDesktopBitsPerPixel(c.bits);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, c.format) << c.bits;
    EXPECT_EQ(static_cast<int>(mode.Width), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(static_cast<int>(mode.Height), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(static_cast<int>(mode.RefreshRate), platform::GetDesktopRefreshRate());
    D3DDISPLAYMODE deviceMode;
    ASSERT_EQ(device->GetDisplayMode(&deviceMode), D3D_OK);
    EXPECT_EQ(deviceMode.Format, c.format) << "a windowed device shows the desktop";
  }
  D3DCAPS8 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
  // The caps carry the device type that was asked for, not a fixed one.
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
  EXPECT_EQ(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxTextureBlendStages, 4u);  // as many as a version 1.1 shader has texture registers
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 1));
  // With neither flag set, textures may have sides that are not powers of two and need not be
  // square, which is what lets TextureCreationFollowsTheCapabilities make a 300 by 200 texture.
  EXPECT_EQ(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY), 0u);
  // Without this flag the device offers software vertex processing, and
  // DeviceTypesCanEachBeRefused relies on that for its last check.
  EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
}

// A plain TEST has no fixture behind it, so it resets the seam itself, both before the first call
// and after making Direct3D unavailable.
TEST(D3D8Create, SdkVersionAndTheNoDirect3DSeam) {
  seam::ResetAll();
  // The caller must pass the SDK version its headers define; 120 is a different number, so no
  // object is made.
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
  seam::SetDirect3DAvailable(false);
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
  seam::ResetAll();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3D8Test, DeviceTypesCanEachBeRefused) {
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
  for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF}) {
    // The refusal is switched on just long enough to make one object. That object goes on refusing
    // after the switch is off again, while the fixture's d3d, made earlier, accepts the same type.
    // Both outcomes are checked with identical arguments.
    seam::SetDeviceTypeRefused(type, true);
    IDirect3D8* refusing = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(refusing, nullptr);
    seam::SetDeviceTypeRefused(type, false);
    IDirect3DDevice8* other = nullptr;
    EXPECT_EQ(refusing->CreateDevice(0, type, FakeWindow(0x2000), flags, &pp, &other), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(other, nullptr);
    refusing->Release();
    ASSERT_EQ(d3d->CreateDevice(0, type, FakeWindow(0x2000), flags, &pp, &other), D3D_OK);
    // pp starts with a zero size, and a successful creation writes the real one back. The struct
    // is shared by the loop, so later rounds pass 800 by 600 in.
    EXPECT_EQ(pp.BackBufferWidth, 800u);
    EXPECT_EQ(pp.BackBufferHeight, 600u);
    other->Release();
  }
  // Hardware vertex processing needs hardware transform and lighting.
  IDirect3DDevice8* other = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(0x2000), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &other),
            D3DERR_INVALIDCALL);
}

// A clear reaches the overlap of the viewport and the given rectangles, and never spills past
// either one.
TEST_F(D3D8Test, ClearFillsTheViewportOnly) {
  Clear(0xFF102030);
  EXPECT_EQ(Pixel(0, 0), 0x102030u);
  EXPECT_EQ(Pixel(799, 599), 0x102030u);
  // The viewport spans columns 100 to 119 and rows 50 to 59, and the rectangle stops before column
  // 110. Their overlap is columns 100 to 109 and rows 50 to 59, so the pixels read below sit just
  // inside and just outside its edges.
  D3DVIEWPORT8 vp = {100, 50, 20, 10, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  D3DRECT rect = {0, 0, 110, 1000};
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(100, 50), 0xFFFFFFu);
  EXPECT_EQ(Pixel(109, 59), 0xFFFFFFu);
  EXPECT_EQ(Pixel(110, 50), 0x102030u);
  EXPECT_EQ(Pixel(99, 50), 0x102030u);
  EXPECT_EQ(Pixel(100, 60), 0x102030u);
  // No depth buffer: the depth and stencil flags are refused.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // A clear with no flags names nothing to clear and is refused too.
  EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // One column wider than the 800 pixel target, so the viewport does not fit.
  D3DVIEWPORT8 tooBig = {0, 0, 801, 600, 0.0f, 1.0f};
  EXPECT_EQ(device->SetViewport(&tooBig), D3DERR_INVALIDCALL);
}

TEST_F(D3D8Test, ClearPacksIntoA16BitBackBuffer) {
  // Replaces the fixture's 32-bit device with one whose back buffer has two bytes per pixel.
  ASSERT_EQ(CreateDevice(D3DFMT_R5G6B5), D3D_OK);
  Clear(0xFFFF8040);
  IDirect3DSurface8* bb = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(bb->LockRect(&locked, nullptr, 0), D3D_OK);
  // Red FF becomes 31, green 80 becomes 32 and blue 40 becomes 8. Shifted into place these are
  // F800, 0400 and 0008, which add up to FC08.
  EXPECT_EQ(*static_cast<uint16_t*>(locked.pBits), 0xFC08u);
  bb->UnlockRect();
  bb->Release();
}

TEST_F(D3D8Test, DepthSurfacesClearWhenBound) {
  IDirect3DSurface8* depth = nullptr;
  // The lockable D16 format is chosen because the test reads the stored depth values directly.
  ASSERT_EQ(device->CreateDepthStencilSurface(800, 600, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
  IDirect3DSurface8* target = nullptr;
  device->GetRenderTarget(&target);
  ASSERT_EQ(device->SetRenderTarget(target, depth), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(depth->LockRect(&locked, nullptr, 0), D3D_OK);
  // Depth 0.5 scales to 0.5 * 65535 = 32767.5, which is stored rounded up as 32768.
  EXPECT_EQ(*static_cast<uint16_t*>(locked.pBits), 32768u);
  depth->UnlockRect();
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);  // D16 has no stencil
  // Unbinds the depth surface before the test gives up its own references. GetRenderTarget added
  // one to the target, hence the Release for it as well.
  ASSERT_EQ(device->SetRenderTarget(target, nullptr), D3D_OK);
  target->Release();
  depth->Release();
}

TEST_F(D3D8Test, CopyRectsBetweenSurfacesOfOneFormat) {
  IDirect3DSurface8* src = nullptr;
  ASSERT_EQ(device->CreateImageSurface(16, 8, D3DFMT_R5G6B5, &src), D3D_OK);
  Own(src);
  D3DLOCKED_RECT locked;
  src->LockRect(&locked, nullptr, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
          static_cast<uint16_t>(y * 256 + x);
  src->UnlockRect();
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(32, 32, 1, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture), D3D_OK);
  Own(texture);
  IDirect3DSurface8* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  Own(level);
  // The first rectangle is 4 wide and 3 high and lands at (10, 20), filling columns 10 to 13 and
  // rows 20 to 22. The second moves a single pixel to the last corner of the 32 by 32 level.
  RECT rects[2] = {{2, 1, 6, 4}, {0, 0, 1, 1}};
  POINT points[2] = {{10, 20}, {31, 31}};
  ASSERT_EQ(device->CopyRects(src, rects, 2, level, points), D3D_OK);
  // Read the default-pool level back through a copy into a lockable surface.
  IDirect3DSurface8* readBack = nullptr;
  ASSERT_EQ(device->CreateImageSurface(32, 32, D3DFMT_R5G6B5, &readBack), D3D_OK);
  Own(readBack);
  // A null rectangle list with a count of 0 copies the whole surface.
  ASSERT_EQ(device->CopyRects(level, nullptr, 0, readBack, nullptr), D3D_OK);
  readBack->LockRect(&locked, nullptr, 0);
  // The lambda reads through locked by reference, so it is valid only while readBack stays locked.
  auto at = [&](int x, int y) { return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x]; };
  EXPECT_EQ(at(10, 20), 1 * 256 + 2);
  // The last pixel of the first rectangle: destination (13, 22) is 3 columns and 2 rows in, so it
  // comes from source (5, 3). Column 14 next to it was not written.
  EXPECT_EQ(at(13, 22), 3 * 256 + 5);
  EXPECT_EQ(at(14, 22), 0);
  EXPECT_EQ(at(31, 31), 0);
  readBack->UnlockRect();

  IDirect3DSurface8* other = nullptr;
  ASSERT_EQ(device->CreateImageSurface(16, 8, D3DFMT_X1R5G5B5, &other), D3D_OK);
  Own(other);
  EXPECT_EQ(device->CopyRects(src, nullptr, 0, other, nullptr), D3DERR_INVALIDCALL);  // formats differ
  // Nothing is clipped to fit. This source rectangle ends at column 17 of 16, and the next copy
  // would end at column 34 of 32; both are refused outright.
  RECT outside = {10, 0, 17, 1};
  EXPECT_EQ(device->CopyRects(src, &outside, 1, level, nullptr), D3DERR_INVALIDCALL);
  POINT far = {30, 0};
  RECT wide = {0, 0, 4, 1};
  EXPECT_EQ(device->CopyRects(src, &wide, 1, level, &far), D3DERR_INVALIDCALL);
  // A surface cannot be both source and destination of a copy.
  EXPECT_EQ(device->CopyRects(src, nullptr, 0, src, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3D8Test, RenderStatesAndStageStatesAreKept) {
  for (DWORD state : {D3DRS_DITHERENABLE, D3DRS_SPECULARENABLE, D3DRS_EDGEANTIALIAS, D3DRS_FOGENABLE,
                      D3DRS_FOGCOLOR, D3DRS_FOGSTART, D3DRS_RANGEFOGENABLE, D3DRS_LIGHTING, D3DRS_AMBIENT,
                      D3DRS_STENCILENABLE, D3DRS_ZFUNC, D3DRS_ZENABLE}) {
    // Adding the state number makes each value different, so a state stored in another's slot
    // would show. The values are read back unchanged even where they are no valid setting for that
    // state.
    ASSERT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), 0x1234u + state), D3D_OK);
    DWORD value = 0;
    ASSERT_EQ(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value), D3D_OK);
    EXPECT_EQ(value, 0x1234u + state);
  }
  DWORD value = 0;
  device->GetRenderState(D3DRS_CULLMODE, &value);
  // The loop above does not touch the cull mode, so this is the device's default.
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 1), D3DERR_INVALIDCALL);
  // There are eight texture stages, 0 to 7. Stage 8 is refused for stage states and for textures
  // alike.
  ASSERT_EQ(device->SetTextureStageState(7, D3DTSS_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
  device->GetTextureStageState(7, D3DTSS_MINFILTER, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_MINFILTER, 1), D3DERR_INVALIDCALL);
  IDirect3DTexture8* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, Pattern);
  EXPECT_EQ(device->SetTexture(8, texture), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->SetTexture(3, texture), D3D_OK);
  IDirect3DBaseTexture8* bound = nullptr;
  ASSERT_EQ(device->GetTexture(3, &bound), D3D_OK);
  EXPECT_EQ(bound, texture);
  // GetTexture adds a reference for the caller, which has to be given back.
  bound->Release();
  D3DMATRIX m = {};
  m._11 = 2.0f;
  // World matrices are indexed from D3DTS_WORLD upwards, so an index above 0 must be accepted,
  // while 0 as a raw transform type names no matrix at all.
  EXPECT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(3), &m), D3D_OK);
  EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(0), &m), D3DERR_INVALIDCALL);
  D3DLIGHT8 light = {};
  light.Type = D3DLIGHT_POINT;
  EXPECT_EQ(device->SetLight(3, &light), D3D_OK);
  // Starts as TRUE so that reading FALSE proves the call wrote it: setting a light's properties
  // does not switch it on.
  BOOL enabled = TRUE;
  EXPECT_EQ(device->GetLightEnable(3, &enabled), D3D_OK);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(device->LightEnable(3, TRUE), D3D_OK);
  device->GetLightEnable(3, &enabled);
  EXPECT_TRUE(enabled);
  D3DMATERIAL8 material = {};
  material.Power = 3.0f;
  EXPECT_EQ(device->SetMaterial(&material), D3D_OK);
  D3DMATERIAL8 readMaterial;
  device->GetMaterial(&readMaterial);
  EXPECT_EQ(readMaterial.Power, 3.0f);
}

TEST_F(D3D8Test, PresentShowsTheBackBufferInTheWindow) {
  // Frame capture is switched on before presenting because the check needs the frame's pixels as
  // well as its size, and off again at the end since the setting is not tied to this device.
  platform::testing::CaptureFrames(true);
  Clear(0xFF123456);
  uint64_t before = platform::GetLastPresentedFrame().serial;
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  platform::PresentedFrame frame = platform::GetLastPresentedFrame();
  // The serial moves by exactly one, so a single Present delivers a single frame. No window is
  // passed, and the frame goes to the device's own.
  EXPECT_EQ(frame.serial, before + 1);
  EXPECT_EQ(frame.window, FakeWindow());
  ASSERT_EQ(frame.width, 800);
  ASSERT_EQ(frame.height, 600);
  ASSERT_FALSE(frame.pixels.empty());
  EXPECT_EQ(frame.pixels[0] & 0xFFFFFFu, 0x123456u);
  platform::testing::CaptureFrames(false);
}

TEST_F(D3D8Test, PresentConvertsA16BitBackBuffer) {
  platform::testing::CaptureFrames(true);
  ASSERT_EQ(CreateDevice(D3DFMT_R5G6B5), D3D_OK);
  Clear(0xFFFFFFFF);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  platform::PresentedFrame frame = platform::GetLastPresentedFrame();
  ASSERT_EQ(frame.width, 800);
  ASSERT_EQ(frame.pixels.size(), 800u * 600u);
  // Index 799 + 599 * 800 is the last pixel of the frame. White in 5 and 6 bits has to widen to a
  // full 255 in each channel, with alpha 255 too.
  EXPECT_EQ(frame.pixels[799 + 599 * 800], 0xFFFFFFFFu);
  platform::testing::CaptureFrames(false);
}

// Scenes do not nest: an end needs an open scene, and a second begin is refused while leaving the
// first one open to be ended.
TEST_F(D3D8Test, SceneBracketsPair) {
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->EndScene(), D3D_OK);
}

}  // namespace
