// FFmpeg opened by name at run time: the build's names give every entry point, and a library
// that is missing or is not the one expected fails with its reason, never half a table.
#include <gtest/gtest.h>

#include <string>

#include "platform/dshow/FfmpegLibrary.h"
#include "platform/dshow/dshow.h"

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

// A preload is the first movie's load, done ahead: what it found (or failed to find, said once)
// is what Get answers, and a second preload does nothing more.
TEST(FfmpegLibraryTest, APreloadIsTheLoadTheFirstMovieGets) {
  using platform::dshow::testing::SetFfmpegLibraryNames;
  struct Restore {
    ~Restore() { SetFfmpegLibraryNames(FfmpegLibrary::BuildNames()); }
  } restore;
  FfmpegLibrary::Names names = FfmpegLibrary::BuildNames();
  names[FfmpegLibrary::kAvFormat] = "libvelmora-no-such-library.so.0";
  SetFfmpegLibraryNames(names);
  ::testing::internal::CaptureStderr();
  FfmpegLibrary::Preload();
  FfmpegLibrary::Preload();
  EXPECT_EQ(FfmpegLibrary::Get(), nullptr);
  SetFfmpegLibraryNames(names);  // waits for the preload's thread
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string line = "the movie libraries cannot be loaded (libvelmora-no-such-library.so.0";
  const size_t first = said.find(line);
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("cannot be loaded", first + line.size()), std::string::npos) << "said once: " << said;

  SetFfmpegLibraryNames(FfmpegLibrary::BuildNames());
  platform::PreloadMovieDecoders();
  const FfmpegLibrary* loaded = FfmpegLibrary::Get();
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded->avformat_open_input, nullptr);
  EXPECT_EQ(FfmpegLibrary::Get(), loaded);
}

}  // namespace
