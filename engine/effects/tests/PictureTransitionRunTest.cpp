// Every id of the streak, zoom, rotate-zoom, triangle-break and blind transitions played through
// the player for 60 frames between two different pictures, as a scene node drives it, on the
// render-target engine and on a device limited to 512 x 512 textures (back-buffer copies).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/effects/ScreenTransition.h"
#include "engine/effects/TransitionPlayer.h"
#include "engine/graphics/D3DTiledImage.h"
#include "engine/effects/tests/TransitionFixture.h"

namespace {

// 16 x 16 blocks of colours that differ between neighbours and between the two pictures, so a
// shifted, mirrored or half-drawn picture shows.
uint32_t Block(int x, int y, bool isNew) {
  uint32_t bx = static_cast<uint32_t>(x / 16), by = static_cast<uint32_t>(y / 16);
  return isNew ? (bx * 5 & 0xFF) << 16 | (by * 7 & 0xFF) << 8 | 0x80 : 0x40 << 16 | (bx * 3 & 0xFF) << 8 | (by * 11 & 0xFF);
}

bool MakePicture(CD3DTiledImage& image, bool isNew) {
  if (!image.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false)) return false;
  for (int y = 0; y < 600; y += 16)
    for (int x = 0; x < 800; x += 16)
      if (!image.FillRect(0xFF000000u | Block(x, y, isNew), x, y, x + 16, y + 16)) return false;
  return true;
}

class PictureRunTest : public transitiontest::TransitionRunTest,
                       public ::testing::WithParamInterface<std::tuple<int, UINT>> {
 protected:
  // The pixels of the back buffer that differ from the new picture.
  int Wrong(CD3DDevice* device) {
    CD3DSurface back;
    if (!back.Attach(device->GetBackBuffer()) || !back.Lock()) return -1;
    int wrong = 0;
    for (int y = 0; y < 600; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(back.GetBits()) +
                                                          static_cast<ptrdiff_t>(y) * back.GetPitch());
      for (int x = 0; x < 800; ++x)
        if ((row[x] & 0xFFFFFFu) != Block(x, y, true)) ++wrong;
    }
    back.Unlock();
    return wrong;
  }
};

TEST_P(PictureRunTest, SixtyFramesEndShowingTheNewPicture) {
  auto [id, side] = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartGraphics(side));
  CD3DDevice* device = device_;
  CD3DTiledImage oldPicture, newPicture;
  ASSERT_TRUE(MakePicture(oldPicture, false));
  ASSERT_TRUE(MakePicture(newPicture, true));
  CTransitionPlayer player;
  ASSERT_TRUE(player.Create(id));

  auto frame = [&](int progress) { PlayFrame(player, oldPicture, newPicture, progress); };
  const int frames = 60;
  int changing = 0;
  for (int k = 1; k < frames; ++k) {
    frame(1024 * k / frames);
    if (Wrong(device) != 0) ++changing;
  }
  EXPECT_GT(changing, frames / 3) << "the transition shows on the screen";
  // The last step a transition can reach draws the new picture whole, as does the first frame
  // after it.
  frame(1023);
  EXPECT_EQ(Wrong(device), 0) << "at 1023";
  player.Release();
  ASSERT_NO_FATAL_FAILURE(ShowAlone(newPicture));
  EXPECT_EQ(Wrong(device), 0);
  EXPECT_EQ(RawStage(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  EXPECT_EQ(RawStage(0, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  EXPECT_EQ(RawState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  oldPicture.Release();
  newPicture.Release();
}

std::vector<int> Ids() {
  std::vector<int> ids;
  for (int id = 18; id <= 37; ++id) ids.push_back(id);
  for (int id = 41; id <= 55; ++id) ids.push_back(id);
  return ids;
}

INSTANTIATE_TEST_SUITE_P(
    EveryId, PictureRunTest, ::testing::Combine(::testing::ValuesIn(Ids()), ::testing::Values(2048u, 512u)),
    [](const ::testing::TestParamInfo<std::tuple<int, UINT>>& info) {
      return std::string(GetScreenTransitionName(std::get<0>(info.param))) + "_" +
             std::to_string(std::get<1>(info.param));
    });

}  // namespace
