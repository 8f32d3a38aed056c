#include "engine/graphics/picture/ImageFileCache.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/tests/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

void PutLE(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

// A 24-bit picture of one grey level; its decoded size is the padded rows.
std::string Bmp24(int width, int height, uint8_t grey) {
  const int stride = (width * 3 + 3) & ~3;
  std::string out = "BM";
  PutLE(&out, static_cast<uint32_t>(54 + stride * height), 4);
  PutLE(&out, 0, 4);
  PutLE(&out, 54, 4);
  PutLE(&out, 40, 4);
  PutLE(&out, static_cast<uint32_t>(width), 4);
  PutLE(&out, static_cast<uint32_t>(height), 4);
  PutLE(&out, 1, 2);
  PutLE(&out, 24, 2);
  for (int i = 0; i < 6; ++i) PutLE(&out, 0, 4);
  out.append(static_cast<size_t>(stride * height), static_cast<char>(grey));
  return out;
}

class ImageFileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("a.bmp", Bmp24(16, 16, 10));
    WriteFileBytes("b.bmp", Bmp24(16, 16, 20));
  }
  TempDir dir_;
  LogCapture log_;
};

TEST_F(ImageFileCacheTest, ReferencesCountUpAndDownAndAnExtraReleaseIsLoggedOnce) {
  CImageFileCacheControl cache;
  CImageFile* first = cache.Load("a.bmp");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsOpen());
  EXPECT_EQ(cache.Load("a.bmp"), first);
  EXPECT_EQ(cache.GetReferenceCount("a.bmp"), 2);
  cache.Release(first);
  cache.Release(first);
  EXPECT_EQ(cache.GetReferenceCount("a.bmp"), 0);
  EXPECT_TRUE(cache.Contains("a.bmp"));  // under the limit: kept
  EXPECT_EQ(log_.Count("CImageFileCacheControl::Release() 参照数がマイナス"), 0u);
  cache.Release(first);
  EXPECT_EQ(log_.Count("CImageFileCacheControl::Release() 参照数がマイナス"), 1u);
  EXPECT_EQ(cache.GetReferenceCount("a.bmp"), -1);
}

TEST_F(ImageFileCacheTest, OverTheLimitOnlyUnreferencedPicturesGoOldestFirst) {
  CImageFileCacheControl cache;
  CImageFile* a = cache.Load("a.bmp");
  CImageFile* b = cache.Load("b.bmp");
  cache.Release(a);
  cache.Release(b);
  cache.Load("a.bmp");  // a is now the most recently used, and held
  cache.Release(cache.Load("a.bmp"));
  cache.SetLimit(0).Trim();
  EXPECT_FALSE(cache.Contains("b.bmp"));
  EXPECT_TRUE(cache.Contains("a.bmp"));
  EXPECT_EQ(cache.GetReferenceCount("a.bmp"), 1);
  cache.ReleaseAll();
  EXPECT_EQ(cache.GetItemCount(), 0u);
}

TEST_F(ImageFileCacheTest, NamesAreKeysByteForByte) {
  CImageFileCacheControl cache;
  EXPECT_EQ(cache.Load(""), nullptr);
  EXPECT_EQ(cache.GetItemCount(), 0u);
  CImageFile* lower = cache.Load("a.bmp");
  CImageFile* upper = cache.Load("A.BMP");  // the file layer still finds it
  EXPECT_NE(lower, upper);
  EXPECT_EQ(cache.GetItemCount(), 2u);
  CImageFile* missing = cache.Load("none.bmp");
  ASSERT_NE(missing, nullptr);  // an item with an empty picture
  EXPECT_EQ(missing->GetBits(), nullptr);
  EXPECT_TRUE(cache.Contains("none.bmp"));
}

TEST_F(ImageFileCacheTest, APreloadedPictureIsNeverHandedOutHalfLoaded) {
  // Take each picture the moment after its background load was started, many times over: the
  // access step must wait whether or not the loader thread has reached its lock yet.
  for (int i = 0; i < 40; ++i) {
    const std::string name = std::string("p").append(std::to_string(i)).append(".bmp");
    WriteFileBytes(name, Bmp24(64, 48, static_cast<uint8_t>(i)));
    CImageFileCacheControl cache;
    cache.Preload(name);
    EXPECT_EQ(cache.GetReferenceCount(name), 0);
    CImageFile* image = cache.Load(name);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetBits(), nullptr) << name;
    EXPECT_EQ(image->GetBits()[0], static_cast<uint8_t>(i));
    EXPECT_EQ(cache.GetReferenceCount(name), 1);
  }
}

}  // namespace
