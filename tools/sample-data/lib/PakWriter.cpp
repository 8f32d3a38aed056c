/*
 * Builds .pak archives in memory, as a directory of files or a single file, and writes bytes to
 * disk. PackBlock compresses and scrambles each file's contents; the builders then put a header
 * and the names, offsets and sizes in front of the blocks. Offsets and sizes are XORed with a key
 * made from the entry's own name, so a reader needs the exact stored name to recover them.
 */
#include "tools/sample-data/lib/PakWriter.h"

#include <cstdint>
#include <fstream>

#include <zlib.h>

#include "engine/foundation/MemoryCompressor.h"
#include "engine/foundation/PakArchive.h"
#include "tools/sample-data/lib/SampleBytes.h"

namespace sampledata {
namespace {

std::string PakHeader(char version) {
  std::string header(kPakMagic, 8);
  header += '4';
  header += version;
  return header;
}

}  // namespace

// An empty answer means packing failed, since even an empty file gives a block with bytes in it.
std::string PackBlock(const std::string& bytes) {
  if (bytes.empty()) {
    // The engine never packs nothing, but an archive holds an empty file as a real block: a
    // zlib stream of no bytes and its zero length field, scrambled as every block is.
    uLongf size = compressBound(0);
    std::string block(size + 4, '\0');
    if (compress2(reinterpret_cast<Bytef*>(block.data()), &size, nullptr, 0, 9) != Z_OK) return std::string();
    // compress2 has set size to the length really used, so this drops the unused room and keeps
    // four bytes after the stream.
    block.resize(size + 4);  // the length field: four zero bytes
    CMemoryCompressor::Scramble(reinterpret_cast<uint8_t*>(block.data()), static_cast<uint32_t>(block.size()));
    return block;
  }
  CMemoryCompressor compressor;
  compressor.SetPackSource(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!compressor.Pack(9)) return std::string();
  return std::string(reinterpret_cast<const char*>(compressor.GetPackedData()), compressor.GetPackedSize());
}

std::string BuildDirectoryPak(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> blocks;
  uint32_t directorySize = 4;
  for (const auto& entry : entries) {
    blocks.push_back(PackBlock(entry.second));
    // Name, its zero byte, offset and size (8), and the next name's length (4). For "a" and "bc"
    // the directory takes 4 + 14 + 15 = 33 bytes, the first 4 being the first name's length. This
    // sum must match what the loop below writes, or every offset is wrong.
    directorySize += static_cast<uint32_t>(entry.first.size() + 1 + 8 + 4);
  }
  if (entries.empty()) directorySize = 4;
  std::string directory;
  uint32_t offset = kPakHeaderSize + directorySize;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].first;
    uint32_t key = PakNameKey(name);
    if (i == 0) PutU32(directory, static_cast<uint32_t>(name.size() + 1));
    directory += name;
    directory += '\0';
    PutU32(directory, offset ^ key);
    PutU32(directory, static_cast<uint32_t>(blocks[i].size()) ^ key);
    // Each entry announces the length of the name after it, zero byte included; 0 ends the
    // directory.
    PutU32(directory, i + 1 < entries.size() ? static_cast<uint32_t>(entries[i + 1].first.size() + 1) : 0u);
    offset += static_cast<uint32_t>(blocks[i].size());
  }
  // An empty archive still needs the length that ends the list, so its directory is that one
  // field.
  if (entries.empty()) PutU32(directory, 0);
  std::string archive = PakHeader('A');
  PutU32(archive, static_cast<uint32_t>(directory.size()));
  archive += directory;
  for (const std::string& block : blocks) archive += block;
  return archive;
}

std::string BuildSingleFilePak(const std::string& storedName, const std::string& bytes) {
  std::string block = PackBlock(bytes);
  uint32_t key = PakNameKey(storedName);
  std::string archive = PakHeader('S');
  PutU32(archive, static_cast<uint32_t>(storedName.size() + 1));
  archive += storedName;
  archive += '\0';
  // The 8 stands for the offset and size fields still to be written. For "a.txt" that is 10 + 4 +
  // 6 + 8 = 28, where the block starts.
  uint32_t offset = static_cast<uint32_t>(archive.size() + 8);
  PutU32(archive, offset ^ key);
  PutU32(archive, static_cast<uint32_t>(block.size()) ^ key);
  archive += block;
  return archive;
}

bool WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened leaves the stream failed, so the write does nothing and the
  // answer is false.
  return static_cast<bool>(out);
}

}  // namespace sampledata
