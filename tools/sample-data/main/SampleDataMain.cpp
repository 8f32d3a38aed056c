// Writes the sample data set into the folder given as the only argument.
#include "tools/arguments/ToolArguments.h"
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
  int status = 0;
  if (!CheckToolArguments(argc, argv, "velmora-sample-data", kUsage, &status)) return status;
  return sampledata::WriteSampleData(argv[1]) ? 0 : 1;
}
