// One of the built programs run to its end in the current folder, with what it wrote to stdout
// and stderr caught; the command-line tests of the tools read these.
#pragma once

#include <functional>
#include <map>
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

// One command line of a tool and how it must answer: with status, and its usage on stdout
// (refusal null) or on stderr after the refusal's line.
struct ArgumentCase {
  std::vector<std::string> arguments;
  int status;
  const char* refusal;
};

// Everything below a folder: each file's path relative to it with its bytes, each folder's path
// with "/".
std::map<std::string, std::string> FolderSnapshot(const std::string& folder);

// Runs the tool once per case, each in a fresh current folder (that arrange, when given, fills
// first), and checks its answer and that it changed nothing, byte for byte: neither there nor in
// also (when given, say the folder of a store it writes or of the files it replaces).
void ExpectArgumentsAnswered(const std::string& program, const std::string& usage,
                             const std::vector<ArgumentCase>& cases, const std::string& also = "",
                             const std::function<void()>& arrange = {});

}  // namespace testsupport
