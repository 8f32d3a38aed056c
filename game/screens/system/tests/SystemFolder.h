// A game folder holding the system screens' pictures (no saves), drawn once and copied into
// each test's own folder, which is the current folder while it lives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleSystem.h"

class SystemFolder : public testsupport::TempDir {
 public:
  SystemFolder() {
    static testsupport::TempDir pictures(false);
    static bool written = [] {
      sampledata::SampleDataWriter writer(pictures.Path());
      sampledata::AddSystemPictures(writer);
      return writer.Write();
    }();
    EXPECT_TRUE(written);
    std::filesystem::copy(pictures.Path(), Path(), std::filesystem::copy_options::recursive);
  }
};
