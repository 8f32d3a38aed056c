// The movie libraries' closure, read from the library files: each listed after everything it
// needs that the list holds, so opening them one by one in that order never opens two at once;
// a file that is not a readable shared object needs nothing and costs nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/dshow/FfmpegLibrary.h"
#include "platform/dshow/LibraryClosure.h"
#include "tests/support/TempDir.h"

namespace {

using platform::dshow::FfmpegLibrary;
using platform::dshow::LibraryClosure;

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole;
// "/usr/lib/libm.so.6" gives "libm.so.6".
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(LibraryClosureTest, TheMovieLibrariesComeEachAfterWhatItNeeds) {
  const FfmpegLibrary::Names names = FfmpegLibrary::BuildNames();
  const std::vector<std::string> order =
      LibraryClosure::Order({names.begin(), names.end()}, LibraryClosure::Folders(), {"libc.so.6"});
  std::map<std::string, size_t> place;
  for (size_t i = 0; i < order.size(); ++i) place[NameOf(order[i])] = i;
  // Stops the test before the lookups below: operator[] on an absent name would insert it at place
  // 0 and make the order comparisons meaningless.
  for (const std::string& name : names) ASSERT_TRUE(place.count(name)) << name << " is listed";
  EXPECT_EQ(place.count("libc.so.6"), 0u) << "what is loaded is left out";
  EXPECT_LT(place[names[FfmpegLibrary::kAvUtil]], place[names[FfmpegLibrary::kAvCodec]]);
  EXPECT_LT(place[names[FfmpegLibrary::kAvCodec]], place[names[FfmpegLibrary::kAvFormat]]);
  EXPECT_GT(order.size(), names.size()) << "the libraries' own needs are listed too";
  // Checks the order for every pair, not just the two named above. A need that is not in the list,
  // such as the excluded libc.so.6, has no place to compare, and a library naming itself cannot
  // come before itself.
  for (const std::string& path : order)
    for (const std::string& needed : LibraryClosure::Needed(path)) {
      const auto at = place.find(needed);
      if (at != place.end() && NameOf(path) != needed) {
        EXPECT_LT(at->second, place[NameOf(path)]) << NameOf(path) << " needs " << needed;
      }
    }
}

TEST(LibraryClosureTest, AFormatLibraryNamesTheCodecAndUtilityLibraries) {
  const FfmpegLibrary::Names names = FfmpegLibrary::BuildNames();
  const std::vector<std::string> order =
      LibraryClosure::Order({names[FfmpegLibrary::kAvFormat]}, LibraryClosure::Folders(), {});
  // back() on an empty list is undefined. The library asked for stands last, because everything
  // listed with it is something it needs, directly or through another.
  ASSERT_FALSE(order.empty());
  const std::vector<std::string> needed = LibraryClosure::Needed(order.back());
  EXPECT_EQ(NameOf(order.back()), names[FfmpegLibrary::kAvFormat]);
  for (auto library : {FfmpegLibrary::kAvCodec, FfmpegLibrary::kAvUtil})
    EXPECT_NE(std::find(needed.begin(), needed.end(), names[library]), needed.end()) << names[library];
}

TEST(LibraryClosureTest, WhatIsNotAReadableSharedObjectNeedsNothing) {
  testsupport::TempDir dir;
  const FfmpegLibrary::Names names = FfmpegLibrary::BuildNames();
  const std::vector<std::string> real =
      LibraryClosure::Order({names[FfmpegLibrary::kAvFormat]}, LibraryClosure::Folders(), {});
  ASSERT_FALSE(real.empty());
  const std::string whole = testsupport::ReadFileBytes(real.back());
  // The cuts below must really shorten the file: at 4096 bytes or fewer, "cut.so" would be the
  // whole library and its needs would be found.
  ASSERT_GT(whole.size(), 4096u);
  // Only the class byte changes, so every table is still in place and the class alone must make
  // the file unreadable.
  std::string flipped = whole;
  flipped[4] = 1;  // a 32-bit class
  // Each case fails at a different depth: no bytes, no ELF magic, a whole 64-byte ELF header whose
  // tables lie past the end, a file cut part way, and the wrong class.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.so", ""},
      {"text.so", "not a library\n"},
      {"header-only.so", whole.substr(0, 64)},
      {"cut.so", whole.substr(0, 4096)},
      {"class32.so", flipped},
  };
  for (const auto& c : cases) {
    testsupport::WriteFileBytes(dir.File(c.name), c.bytes);
    EXPECT_TRUE(LibraryClosure::Needed(dir.File(c.name)).empty()) << c.name;
  }
  EXPECT_TRUE(LibraryClosure::Needed(dir.File("missing.so")).empty());
  EXPECT_TRUE(LibraryClosure::Needed(dir.Path()).empty()) << "a folder";
  // A name no folder holds is left to the loader.
  EXPECT_TRUE(LibraryClosure::Order({"libvelmora-no-such-library.so.0"}, {dir.Path()}, {}).empty());
}

}  // namespace
