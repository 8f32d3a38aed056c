// Writes the engine's .dat archives with the engine's own LZSS encoder. No path of the game
// opens them; the engine's readers are tested on what this writes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sampledata {

// The LZSS code of the bytes; sources of 16 bytes or fewer, which the encoder refuses, are
// written as literal groups by hand so every entry has a code stream.
std::string EncodeLzss(const std::string& bytes);

// A directory archive: 140-byte records (name, then decoded size, coded size and offset XORed
// with the directory constant), an all-zero end record, then the coded entries.
std::string BuildDatArchive(const std::vector<std::pair<std::string, std::string>>& entries);

// A single coded file: the decoded size, then the code.
std::string BuildDatSingleFile(const std::string& bytes);

class SampleDataWriter;
// A .dat directory archive and a single coded file, for the tests of the engine's readers.
void AddLzssSamples(SampleDataWriter& writer);

}  // namespace sampledata
