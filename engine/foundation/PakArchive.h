// Look-ups in the .pak archives: directory archives ("4A") stand for a folder and are found by
// walking up a path; single-file archives ("4S") hold one file and are named after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of a directory archive as stored (offset and size already un-keyed).
struct PakRecord {
  std::string name;
  uint32_t offset;
  uint32_t size;
};

// The 32-bit sum of the name's bytes, each taken as a signed 8-bit value.
uint32_t PakNameKey(const std::string& name);

// folder\base + the decimal value of every extension byte + ".pak".
std::string SingleFilePakName(const std::string& path);

// Reads the header and directory of a "4A" archive; false (with a log line for a damaged
// directory) when it cannot be used. Records past a damaged one are not returned.
bool ReadPakDirectory(const std::string& archivePath, std::vector<PakRecord>* records);

// Index of the first record matching the requested entry name, or -1.
int FindPakRecord(const std::vector<PakRecord>& records, const std::string& entryName);

bool FindPakEntry(const std::string& archivePath, const std::string& entryName);
bool FindPakForPath(const std::string& path, std::string& archivePath, std::string& entryName);
bool IsInPak(const std::string& path);
// The first archive a read of the path would look into (its single-file archive, then the
// directory archives up the path) that is there but does not open for reading, a folder or a
// file this user may not read; false when there is none.
bool FindUnopenablePakForPath(const std::string& path, std::string* archivePath);
bool FindSingleFilePak(const std::string& path);
std::string ReadSingleFilePakName(const std::string& archivePath);

// Layout constants shared with the archive writer of the tools.
inline constexpr char kPakMagic[8] = {'R', 'A', 'V', 'O', 'P', 'A', 'C', 'K'};
inline constexpr uint32_t kPakHeaderSize = 14;
inline constexpr uint32_t kPakMaxName = 260;

// The stored name and un-keyed offset and size of a "4S" archive; false when unusable.
bool ReadSingleFilePakEntry(const std::string& archivePath, std::string* storedName, uint32_t* offset,
                            uint32_t* size);
