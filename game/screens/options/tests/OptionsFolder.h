// A game folder holding the system screens' pictures beside the options and help screens' own,
// and the sound test's music and effect; drawn once and copied into each test's own folder,
// which is the current folder while it lives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleOptions.h"
#include "tools/sample-data/lib/SampleSystem.h"

class OptionsFolder : public testsupport::TempDir {
 public:
  OptionsFolder() {
    static testsupport::TempDir pictures(false);
    static bool written = [] {
      sampledata::SampleDataWriter writer(pictures.Path());
      sampledata::AddSystemPictures(writer);
      sampledata::AddOptionsSamples(writer);
      return writer.Write();
    }();
    EXPECT_TRUE(written);
    std::filesystem::copy(pictures.Path(), Path(), std::filesystem::copy_options::recursive);
  }
};
