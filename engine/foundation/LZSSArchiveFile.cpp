/*
 * Opens LZSS entries from ".dat" files and leaves them decoded in memory. The archive reader finds
 * the archive by walking up the path, scans its directory for the name and seeks to the code; the
 * single-file reader takes the size from a four-byte header. Both then hand the positioned file to
 * _ReadAndDecode, which checks the sizes before it allocates and publishes the entry only after a
 * complete decode.
 */
#include "engine/foundation/LZSSArchiveFile.h"

#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FindFile.h"
#include "engine/foundation/LZSSCodec.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/PlainFile.h"
#include "engine/foundation/SystemUtil.h"
#include "platform/window/MessageBox.h"

namespace {

void ShowDataErrorBox(const char* kind, const char* path) {
  std::string text = FormatString(
      "[%s]\nファイルの読み込みに失敗しました。データ破損の可能性があります。\nお手数ですが、一旦ゲームを終了して頂き、再度ゲームのインストールを行って下さい。\n[%s]",
      kind, path);
  MessageBoxA(GetOwnerWindow(), text.c_str(), "ゲーム内部エラー", MB_OK | MB_ICONERROR);
}

uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// For "C:\data\maps\a.bin" the walk tries "C:\data\maps.dat" with entry "a.bin", then
// "C:\data.dat" with entry "maps\a.bin". The entry is cut from the full path at the parent's
// length, so path must already have the form GetFullPath returns. The nearest archive wins even if
// only an outer one holds the entry.
bool FindDatForPath(const std::string& path, std::string& archivePath, std::string& entryName) {
  std::string current = path;
  std::string fullPath = GetFullPath(path);
  while (true) {
    std::string parent = GetParentPath(current);
    if (parent.empty() || parent == current) return false;
    std::string archive = parent + ".dat";
    std::string entry = fullPath.size() > parent.size() + 1 ? fullPath.substr(parent.size() + 1) : std::string();
    if (entry.empty()) return false;
    CFindFile find;
    if (find.Exists(archive.c_str())) {
      archivePath = archive;
      entryName = entry;
      return true;
    }
    // The added extension does no harm, as the next GetParentPath drops this last component.
    current = archive;
  }
}

bool CLZSSFileBase::_ReadAndDecode(CPlainFile& file, const char* logName, const char* path, uint64_t codedSize,
                                   uint64_t decodedSize) {
  // Sizes come from the file: the code must lie inside it and be able to make the entry, so a
  // damaged record never asks for a huge buffer. A code is read in one piece of at most 4 GiB.
  const int64_t fileSize = file.GetSize();
  const int64_t position = file.Tell();
  // position <= fileSize is tested before the unsigned subtraction, which would otherwise wrap to
  // a huge value. In a 100-byte file at position 40, a code of up to 60 bytes passes.
  bool inside = fileSize >= 0 && position >= 0 && position <= fileSize && codedSize <= UINT32_MAX &&
                codedSize <= static_cast<uint64_t>(fileSize) - static_cast<uint64_t>(position);
  if (!inside) {
    ShowDataErrorBox("ReadError", path);
    DebugPrintf("%s データ読み込みに失敗！(データ破損の可能性あり)[%s]", logName, path);
    return false;
  }
  if (decodedSize > CLZSSDecoder::MaxDecodedSize(codedSize)) {
    ShowDataErrorBox("DecodeError", path);
    DebugPrintf("%s decodeに失敗！(データ破損の可能性あり)[%s]", logName, path);
    return false;
  }
  std::unique_ptr<uint8_t[]> code(new (std::nothrow) uint8_t[codedSize + 8]);
  std::unique_ptr<uint8_t[]> entry(new (std::nothrow) uint8_t[decodedSize + 8]);
  // A failed allocation is only logged; the message box is kept for damaged data.
  if (!code || !entry) {
    DebugPrintf("%s メモリ割り当てに失敗！[%s][src_size:%dbyte][dst_size:%dbyte]", logName, path,
                static_cast<int>(codedSize), static_cast<int>(decodedSize));
    return false;
  }
  // Read as one element of codedSize bytes, so a result of 1 means that all of them arrived. An
  // empty code skips the read and then decodes only to an empty entry.
  if (codedSize != 0 && file.Read(code.get(), static_cast<unsigned>(codedSize), 1) != 1) {
    ShowDataErrorBox("ReadError", path);
    DebugPrintf("%s データ読み込みに失敗！(データ破損の可能性あり)[%s]", logName, path);
    return false;
  }
  CLZSSDecoder decoder;
  if (decoder.Decode(code.get(), codedSize, entry.get(), decodedSize) < 0) {
    ShowDataErrorBox("DecodeError", path);
    DebugPrintf("%s decodeに失敗！(データ破損の可能性あり)[%s]", logName, path);
    return false;
  }
  // Nothing is assigned before this point, so a failure leaves the members as they were. m_Entry
  // owns the bytes; m_Data and m_Cursor only point into them.
  m_Entry = std::move(entry);
  m_Data = m_Entry.get();
  // The cast loses nothing, since both callers take decodedSize from a 32-bit field.
  m_Size = static_cast<uint32_t>(decodedSize);
  m_Cursor = m_Data;
  m_Position = 0;
  return true;
}

int CLZSSArchiveFile::_OpenDatFile(const char* path) {
  std::string archivePath, entryName;
  if (!FindDatForPath(path, archivePath, entryName)) return 0;
  CPlainFile file;
  if (file.Open(archivePath.c_str()) != 1) return 0;
  // Only the wanted name is normalized. Stored names are compared byte for byte, so they must be
  // in lower case, with either kind of slash throughout.
  const std::string wanted = ToLowerSjis(CollapseBackslashes(ToBackslashes(entryName)));
  const std::string wantedSlashes = ToSlashes(wanted);
  uint8_t record[kDatRecordSize];
  while (true) {
    // A directory that runs off the end of the file, or ends, holds no such entry.
    if (file.Read(record, kDatRecordSize, 1) != 1) return -1;
    // A record holds the name in bytes 0 to 127, then decoded size, coded size and offset, each
    // little-endian.
    uint32_t storedDecoded = ReadLE32(record + 128);
    uint32_t storedCoded = ReadLE32(record + 132);
    uint32_t storedOffset = ReadLE32(record + 136);
    // The end mark is tested on the stored numbers, before the XOR. A real size of 0 is stored as
    // the key itself, so an empty entry does not end the directory.
    if (storedDecoded == 0 && storedCoded == 0 && storedOffset == 0) return -1;
    size_t nameLength = strnlen(reinterpret_cast<const char*>(record), kDatNameSize);
    if (nameLength == kDatNameSize) continue;  // no NUL: no name can equal it
    std::string name(reinterpret_cast<const char*>(record), nameLength);
    if (name != wanted && name != wantedSlashes) continue;
    uint32_t decodedSize = storedDecoded ^ kDatDirectoryKey;
    uint32_t codedSize = storedCoded ^ kDatDirectoryKey;
    uint32_t offset = storedOffset ^ kDatDirectoryKey;
    const int64_t fileSize = file.GetSize();
    // The offset counts from the start of the archive. One equal to the file size passes here, but
    // then only an empty code fits.
    if (fileSize < 0 || offset > fileSize || !file.Seek(offset, 0)) {
      ShowDataErrorBox("ReadError", path);
      DebugPrintf("CLZSSArchiveFile::_OpenDatFile() データ読み込みに失敗！(データ破損の可能性あり)[%s]", path);
      Close();
      return -1;
    }
    if (!_ReadAndDecode(file, "CLZSSArchiveFile::_OpenDatFile()", path, codedSize, decodedSize)) {
      Close();
      return -1;
    }
    return 1;
  }
}

int CLZSSSingleFile::_OpenDatFile(const char* path) {
  std::string datPath = std::string(path) + ".dat";
  CPlainFile file;
  if (file.Open(datPath.c_str()) != 1) return 0;
  uint8_t header[4];
  if (file.Read(header, 4, 1) != 1) {
    DebugPrintf("CLZSSSingleFile::_OpenDatFile() ファイルヘッダの読み込みに失敗！(データファイル形式が違う可能性あり)[%s]",
                path);
    return 0;
  }
  uint64_t decodedSize = ReadLE32(header);
  // The code fills the rest of the file after the header. If GetSize fails with a negative value,
  // the wrapped result is harmless because _ReadAndDecode checks the file size itself.
  uint64_t codedSize = static_cast<uint64_t>(file.GetSize()) - 4;
  if (!_ReadAndDecode(file, "CLZSSSingleFile::_OpenDatFile()", path, codedSize, decodedSize)) {
    Close();
    return 0;
  }
  return 1;
}
