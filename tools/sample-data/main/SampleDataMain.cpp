// Writes the sample data set into the folder given as the only argument.
#include <cstdio>
#include <cstring>

#include "tools/sample-data/lib/SampleData.h"

namespace {

const char kUsage[] =
    "usage: velmora-sample-data OUTPUT-FOLDER\n"
    "Writes the sample game (tables, scripts, pictures, sounds and a movie) into OUTPUT-FOLDER,\n"
    "which is made when missing. A folder whose name starts with '-' is given as ./-NAME.\n";

}  // namespace

int main(int argc, char** argv) {
  // Options are looked at before anything is written: a mistyped one must not become the name
  // of a folder that then receives the whole set.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "velmora-sample-data: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return sampledata::WriteSampleData(argv[1]) ? 0 : 1;
}
