// Writes the engine's .pak archives. The engine itself only reads them; this is the writer the
// sample data set and the tests build archives with, through the engine's own packed blocks.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sampledata {

// One packed block of the bytes (level 9); empty when the bytes cannot be packed.
std::string PackBlock(const std::string& bytes);

// A directory archive ("4A"): entries are (stored name in Shift-JIS, bytes), in that order.
std::string BuildDirectoryPak(const std::vector<std::pair<std::string, std::string>>& entries);

// A single-file archive ("4S") holding one file under its stored name (no folder).
std::string BuildSingleFilePak(const std::string& storedName, const std::string& bytes);

// Writes the bytes to a host path; false on failure.
bool WriteHostFile(const std::string& hostPath, const std::string& bytes);

}  // namespace sampledata
