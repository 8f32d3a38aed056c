// Writes the sample data set into the folder given as the only argument.
#include <cstdio>

#include "tools/sample-data/lib/SampleData.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-sample-data OUTPUT-FOLDER\n");
    return 2;
  }
  return sampledata::WriteSampleData(argv[1]) ? 0 : 1;
}
