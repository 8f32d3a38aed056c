// A game folder holding the system and gallery screens' pictures and lists (no saves, no
// progress), drawn once and copied into each test's own folder, which is the current folder
// while it lives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleGallery.h"
#include "tools/sample-data/lib/SampleSystem.h"

class GalleryFolder : public testsupport::TempDir {
 public:
  GalleryFolder() {
    static testsupport::TempDir pictures(false);
    static bool written = [] {
      sampledata::SampleDataWriter writer(pictures.Path());
      sampledata::AddSystemPictures(writer);
      sampledata::AddGalleryPictures(writer);
      return writer.Write();
    }();
    EXPECT_TRUE(written);
    std::filesystem::copy(pictures.Path(), Path(), std::filesystem::copy_options::recursive);
  }

  // Replaces a file of the folder (a '/' path below it).
  void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(Path() + "/" + path).parent_path());
    std::ofstream(Path() + "/" + path, std::ios::binary) << bytes;
  }
};
