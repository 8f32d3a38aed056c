// FFmpeg opened by name at run time: the build's names give every entry point, and a library
// that is missing or is not the one expected fails with its reason, never half a table.
#include <gtest/gtest.h>

#include <string>

#include "platform/dshow/FfmpegLibrary.h"

namespace {

using platform::dshow::FfmpegLibrary;

TEST(FfmpegLibraryTest, TheBuildsNamesOpenEveryEntryPoint) {
  const FfmpegLibrary::Names names = FfmpegLibrary::BuildNames();
  for (const std::string& name : names) EXPECT_NE(name.find(".so."), std::string::npos) << name << " names a major version";
  std::string error;
  std::unique_ptr<FfmpegLibrary> library = FfmpegLibrary::Open(names, &error);
  ASSERT_NE(library, nullptr) << error;
#define VELMORA_EXPECT_RESOLVED(lib, name) EXPECT_NE(library->name, nullptr) << #name;
  VELMORA_FFMPEG_ENTRY_POINTS(VELMORA_EXPECT_RESOLVED)
#undef VELMORA_EXPECT_RESOLVED
}

TEST(FfmpegLibraryTest, AMissingLibraryOrOneWithoutTheEntryPointsFailsWithItsReason) {
  const struct {
    FfmpegLibrary::Library library;
    const char* name;
    const char* reason;
  } cases[] = {
      {FfmpegLibrary::kAvUtil, "libvelmora-no-such-library.so.0", "libvelmora-no-such-library.so.0"},
      {FfmpegLibrary::kSwScale, "libvelmora-no-such-library.so.0", "libvelmora-no-such-library.so.0"},
      // A library that is there, but is not the one: its first missing entry point is named.
      {FfmpegLibrary::kSwScale, "libz.so.1", "libz.so.1 has no sws_getCachedContext"},
      {FfmpegLibrary::kAvCodec, "libz.so.1", "libz.so.1 has no avcodec_alloc_context3"},
  };
  for (const auto& c : cases) {
    FfmpegLibrary::Names names = FfmpegLibrary::BuildNames();
    names[c.library] = c.name;
    std::string error;
    EXPECT_EQ(FfmpegLibrary::Open(names, &error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
