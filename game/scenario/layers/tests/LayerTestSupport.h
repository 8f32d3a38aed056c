// What the layer suites share: the real Direct3D screen of the UI kit's tests with pictures
// written at any relative path, and a game view (settings and parameters) installed for the
// test's thread in place of a game object.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "game/scenario/layers/TalkCgGame.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/ParamBlock.h"
#include "game/shell/ui/tests/UiTestSupport.h"

namespace layertest {

// Plain 0x00RRGGBB colours the suites paint their pictures with.
inline constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// Channel distance of two 0x00RRGGBB pixels.
inline int Distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
  return most;
}

inline uint32_t Blend(uint32_t under, uint32_t over, int alpha) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    int u = (under >> shift) & 255, o = (over >> shift) & 255;
    out |= static_cast<uint32_t>((o * alpha + u * (255 - alpha)) / 255) << shift;
  }
  return out;
}

class LayerScreenTest : public uitest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    config_ = std::make_unique<CConfigData>();
    config_->SetAutoSave(false);
    view_ = std::make_unique<CTalkCgGame>(config_.get(), &params_);
    scope_ = std::make_unique<CTalkCgGameScope>(view_.get());
    log_.lines.clear();  // the settings' own line about a missing save\cfg.sav
  }
  void TearDown() override {
    scope_.reset();
    view_.reset();
    config_.reset();
    ScreenTest::TearDown();
  }

  // A 24-bit picture at a Windows-style relative path ("bg\\x.bmp").
  void PictureAt(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& colour) {
    std::string host = path;
    for (char& c : host)
      if (c == '\\') c = '/';
    std::filesystem::create_directories(std::filesystem::path(dir_.File(host)).parent_path());
    testsupport::WriteFileBytes(dir_.File(host), cpuimage_test::MakeBmp24(width, height, colour));
  }

  void SetEffects(bool on) { config_->m_Effects = on ? 1 : 0; }

  // The whole back buffer as 0x00RRGGBB, row after row, read with one lock.
  std::vector<uint32_t> BackBuffer() {
    std::vector<uint32_t> pixels;
    IDirect3DSurface8* back = renderer_->AsDirect3D()->GetDevice()->GetBackBuffer();
    if (back == nullptr) return pixels;
    D3DLOCKED_RECT locked{};
    if (back->LockRect(&locked, nullptr, 0) == D3D_OK) {
      pixels.resize(800 * 600);
      for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
          pixels[static_cast<size_t>(y) * 800 + x] =
              static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFFu;
      back->UnlockRect();
    }
    back->Release();
    return pixels;
  }

  std::unique_ptr<CConfigData> config_;
  CParamBlock params_;
  std::unique_ptr<CTalkCgGame> view_;
  std::unique_ptr<CTalkCgGameScope> scope_;
};

}  // namespace layertest
