// One of the built programs run to its end in the current folder, with what it wrote to stdout
// and stderr caught; the command-line tests of the tools read these.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int exitStatus = -1;  // -1 when it could not start or did not exit by itself
  std::string out;
  std::string err;
};

// arguments excludes the program's own name.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// Every file and folder below a folder, by its path relative to it, sorted.
std::vector<std::string> FolderContents(const std::string& folder);

}  // namespace testsupport
