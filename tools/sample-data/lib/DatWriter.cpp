/*
 * Builds .dat archives in memory, either a directory of coded entries or one coded file behind its
 * size. Both forms take their code from EncodeLzss, and AddLzssSamples hands one of each to the
 * sample writer. Entries are coded before the directory is laid out, because the records hold
 * coded sizes and offsets.
 */
#include "tools/sample-data/lib/DatWriter.h"

#include <cstdint>
#include <cstring>

#include "engine/foundation/LZSSArchiveFile.h"
#include "engine/foundation/LZSSCodec.h"
#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {
namespace {

void AppendU32(std::string* out, uint32_t value) {
  // Lowest byte first: 0x0102 is written as 02 01 00 00.
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

std::string EncodeLzss(const std::string& bytes) {
  CLZSSEncoder encoder;
  size_t length = encoder.Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (length != 0) return std::string(reinterpret_cast<const char*>(encoder.GetOutput()), length);
  std::string code;
  for (size_t i = 0; i < bytes.size(); i += 8) {
    size_t n = std::min<size_t>(8, bytes.size() - i);
    // One flag byte leads up to eight literals, with a low bit set for each. Ten bytes become FF
    // and eight bytes, then 03 and two: twelve in all.
    code.push_back(static_cast<char>((1u << n) - 1));
    code.append(bytes, i, n);
  }
  return code;
}

std::string BuildDatArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> codes;
  for (const auto& entry : entries) codes.push_back(EncodeLzss(entry.second));
  std::string out;
  // Offsets count from the start of the archive, past the records and the end record: with two
  // entries the first code lies at 3 * 140 = 420.
  uint32_t offset = static_cast<uint32_t>((entries.size() + 1) * kDatRecordSize);
  for (size_t i = 0; i < entries.size(); ++i) {
    char name[kDatNameSize] = {};
    // Longer names are cut so that the last byte of the field stays zero.
    std::memcpy(name, entries[i].first.data(), std::min<size_t>(entries[i].first.size(), kDatNameSize - 1));
    out.append(name, kDatNameSize);
    AppendU32(&out, static_cast<uint32_t>(entries[i].second.size()) ^ kDatDirectoryKey);
    AppendU32(&out, static_cast<uint32_t>(codes[i].size()) ^ kDatDirectoryKey);
    AppendU32(&out, offset ^ kDatDirectoryKey);
    // This holds only while the codes are appended in the order of their records.
    offset += static_cast<uint32_t>(codes[i].size());
  }
  out.append(kDatRecordSize, '\0');
  for (const std::string& code : codes) out += code;
  return out;
}

std::string BuildDatSingleFile(const std::string& bytes) {
  std::string out;
  // Unlike the sizes in a directory record, this one is stored plain.
  AppendU32(&out, static_cast<uint32_t>(bytes.size()));
  return out + EncodeLzss(bytes);
}

void AddLzssSamples(SampleDataWriter& writer) {
  // Tables as the .pak samples hold them, coded the other way.
  std::string table = "// id, name, value\r\n1,一,100\r\n2,二,200\r\n3,三,300\r\n";
  writer.AddPlain("lzss.dat", BuildDatArchive({{"table\\numbers.csv", table}, {"readme.txt", "Velmora sample data, LZSS-coded.\r\n"}}));
  writer.AddPlain("lzss\\single.txt.dat", BuildDatSingleFile("one file coded alone, one file coded alone\r\n"));
}

}  // namespace sampledata
