/*
 * Works out which .pak archive could hold a path and decodes the archive's header and names. A
 * look-up derives archive names from the path, checks the header and lengths against the file
 * size, un-keys offsets and sizes with a key summed from the entry's own name, and compares names
 * without case. Parsed directories are not kept between look-ups, so each one reads the archive
 * again; the first-failure record keeps a damaged archive from being logged each time.
 */
#include "engine/foundation/PakArchive.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/LoadReport.h"
#include "engine/foundation/FindFile.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/PlainFile.h"

namespace {

// Little-endian, put together byte by byte, so p needs no alignment.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Bytes 0 to 7 are the magic, which has no NUL, then come '4' and the version letter; the callers
// read a length from bytes 10 to 13.
bool HasHeader(const uint8_t* header, char version) {
  return std::memcmp(header, kPakMagic, 8) == 0 && header[8] == '4' && header[9] == version;
}

bool Exists(const std::string& path) {
  CFindFile find;
  return find.Exists(path.c_str());
}

// The single-file archive's stored name (lower-cased) and keyed fields; "" when unusable.
bool ReadSingleHeader(CPlainFile& file, const std::string& archivePath, std::string* storedName, uint32_t* offset,
                      uint32_t* size, bool withFields) {
  uint8_t header[kPakHeaderSize];
  if (file.Read(header, kPakHeaderSize, 1) != 1 || !HasHeader(header, 'S')) {
    if (IsFirstFailureOf(archivePath))
      DebugPrintf("CZipSingleFile::_Load() アーカイブのヘッダーが不正です。[%s]", archivePath.c_str());
    return false;
  }
  uint32_t length = ReadU32(header + 10);
  const int64_t fileSize = file.GetSize();
  // Summed in 64 bits so that a huge length cannot wrap past the check. A 9-byte name with its
  // fields needs 17 bytes, so the file must have at least 14 + 17 = 31.
  uint64_t need = static_cast<uint64_t>(length) + (withFields ? 8 : 0);
  if (length == 0 || length > kPakMaxName || fileSize < 0 || kPakHeaderSize + need > static_cast<uint64_t>(fileSize)) {
    if (IsFirstFailureOf(archivePath))
      DebugPrintf("CZipSingleFile::_Load() 格納名の長さが不正です。[%s][%u]", archivePath.c_str(), length);
    return false;
  }
  // Large enough because length was held to kPakMaxName above.
  uint8_t record[kPakMaxName + 8];
  if (file.Read(record, static_cast<unsigned int>(need), 1) != 1) return false;
  // The name ends at its first NUL, if it has one, and keeps its stored case; callers fold it when
  // they compare. The fields below are still found by the full length.
  storedName->assign(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), length));
  if (withFields) {
    uint32_t key = PakNameKey(*storedName);
    *offset = ReadU32(record + length) ^ key;
    *size = ReadU32(record + length + 4) ^ key;
  }
  return true;
}

}  // namespace

uint32_t PakNameKey(const std::string& name) {
  uint32_t key = 0;
  // Bytes from 0x80 up count as negative, whatever the platform's plain char is: 0x41 and 0x83 add
  // 65 and -125, giving -60, or 0xFFFFFFC4. Another reading would give other keys and so wrong
  // offsets and sizes.
  for (char c : name) key += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return key;
}

std::string SingleFilePakName(const std::string& path) {
  std::string folder, name, base, extension;
  SplitPath(path, folder, name);
  SplitFileName(path, base, extension);
  std::string result = folder + "\\" + base;
  // The values are joined without a separator: the characters p, n and g add "112110103". Files
  // that differ only in extension thus get different archive names.
  for (char c : extension) result += IntToString(static_cast<signed char>(c));
  result += ".pak";
  return CollapseBackslashes(result);
}

bool ReadPakDirectory(const std::string& archivePath, std::vector<PakRecord>* records) {
  records->clear();
  // A missing archive is no error and is not logged, as the walk up a path tries folders that have
  // none.
  if (!Exists(archivePath)) return false;
  CPlainFile file;
  if (file.Open(archivePath.c_str()) != 1) {
    // Every file the archive stands for goes missing with it: it is named once, with why.
    if (IsFirstFailureOf(archivePath))
      DebugPrintf("ReadPakDirectory() アーカイブを開けません。%s[%s]", DescribeUnopenable(archivePath.c_str()),
                  archivePath.c_str());
    return false;
  }
  uint8_t header[kPakHeaderSize];
  if (file.Read(header, kPakHeaderSize, 1) != 1 || !HasHeader(header, 'A')) {
    // Read on every look-up through the archive: said once.
    if (IsFirstFailureOf(archivePath))
      DebugPrintf("ReadPakDirectory() アーカイブのヘッダーが不正です。[%s]", archivePath.c_str());
    return false;
  }
  uint32_t length = ReadU32(header + 10);
  const int64_t fileSize = file.GetSize();
  if (fileSize < 0 || static_cast<uint64_t>(length) + kPakHeaderSize > static_cast<uint64_t>(fileSize)) {
    if (IsFirstFailureOf(archivePath))
      DebugPrintf("ReadPakDirectory() ディレクトリ長が不正です。[%s][%u]", archivePath.c_str(), length);
    return false;
  }
  std::unique_ptr<uint8_t[]> directory(new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1]);
  if (!directory) return false;
  if (length > 0 && file.Read(directory.get(), length, 1) != 1) return false;
  uint32_t position = 0;
  while (true) {
    // The first test keeps the unsigned subtraction from wrapping. A directory should end with a
    // zero name length; one that runs out before it is logged, and the records read so far are
    // still returned with true.
    if (position > length || length - position < 4) {
      if (IsFirstFailureOf(archivePath))
        DebugPrintf("ReadPakDirectory() ディレクトリが途中で終わっています。[%s]", archivePath.c_str());
      break;
    }
    uint32_t nameLength = ReadU32(directory.get() + position);
    position += 4;
    if (nameLength == 0) break;
    // The order matters: the last subtraction cannot wrap once the name is known to fit. With
    // length 30, position 4 and a 20-byte name, 26 bytes remain and 6 after the name, too few for
    // the two 4-byte fields.
    if (nameLength > kPakMaxName || length - position < nameLength || length - position - nameLength < 8) {
      if (IsFirstFailureOf(archivePath))
        DebugPrintf("ReadPakDirectory() ディレクトリのレコードが壊れています。[%s]", archivePath.c_str());
      break;
    }
    const char* name = reinterpret_cast<const char*>(directory.get() + position);
    PakRecord record;
    record.name.assign(name, strnlen(name, nameLength));
    position += nameLength;
    // The key comes from the name as cut at its NUL. For "AB" it is 65 + 66 = 0x83, so a stored
    // offset of 0x93 decodes to 0x10.
    uint32_t key = PakNameKey(record.name);
    record.offset = ReadU32(directory.get() + position) ^ key;
    record.size = ReadU32(directory.get() + position + 4) ^ key;
    position += 8;
    records->push_back(std::move(record));
  }
  return true;
}

int FindPakRecord(const std::vector<PakRecord>& records, const std::string& entryName) {
  // Stored names may use either separator, so the request is tried in both forms; a stored name
  // that mixes the two matches neither.
  std::string backslashed = ToLowerSjis(CollapseBackslashes(ToBackslashes(entryName)));
  std::string slashed = ToSlashes(backslashed);
  for (size_t i = 0; i < records.size(); ++i) {
    std::string stored = ToLowerSjis(records[i].name);
    if (stored == backslashed || stored == slashed) return static_cast<int>(i);
  }
  return -1;
}

bool FindPakEntry(const std::string& archivePath, const std::string& entryName) {
  std::vector<PakRecord> records;
  return ReadPakDirectory(archivePath, &records) && FindPakRecord(records, entryName) >= 0;
}

namespace {

// Each directory archive a read of the path would look into, its own folder's first and then
// those up the path, with the name the path has inside it, until found(archive, entry) answers
// true (then true).
template <class Found>
bool FindArchiveUpThePath(const std::string& path, Found found) {
  const std::string fullPath = GetFullPath(path);
  std::string current = path;
  while (true) {
    const std::string parent = GetParentPath(current);
    // Ends the walk at the top, where there is no further parent, and keeps the substr below
    // within the full path.
    if (parent.empty() || parent == current || fullPath.size() <= parent.size() + 1) return false;
    std::string archive = parent + ".pak";
    if (found(archive, fullPath.substr(parent.size() + 1))) return true;
    // The next parent is taken from the archive's own name, which lies in the same folder as the
    // one just tried. For C:\game\img\a.png the walk tries C:\game\img.pak with a.png, then
    // C:\game.pak with img\a.png.
    current = std::move(archive);
  }
}

}  // namespace

bool FindPakForPath(const std::string& path, std::string& archivePath, std::string& entryName) {
  return FindArchiveUpThePath(path, [&](const std::string& archive, std::string entry) {
    // The caller's strings are written only on a match and stay as they were otherwise.
    if (!FindPakEntry(archive, entry)) return false;
    archivePath = archive;
    entryName = std::move(entry);
    return true;
  });
}

bool IsInPak(const std::string& path) {
  std::string archive, entry;
  return FindPakForPath(path, archive, entry);
}

bool FindUnopenablePakForPath(const std::string& path, std::string* archivePath) {
  auto unopenable = [&](const std::string& archive) {
    if (!Exists(archive)) return false;
    CPlainFile file;
    if (file.Open(archive.c_str()) == 1) return false;
    *archivePath = archive;
    return true;
  };
  return unopenable(SingleFilePakName(GetFullPath(path))) ||
         FindArchiveUpThePath(path, [&](const std::string& archive, const std::string&) { return unopenable(archive); });
}

bool FindSingleFilePak(const std::string& path) {
  std::string fullPath = GetFullPath(path);
  std::string archive = SingleFilePakName(fullPath);
  std::string folder, wanted;
  SplitPath(fullPath, folder, wanted);
  if (!Exists(archive)) return false;
  CPlainFile file;
  if (file.Open(archive.c_str()) != 1) return false;
  std::string stored;
  uint32_t offset = 0, size = 0;
  if (!ReadSingleHeader(file, archive, &stored, &offset, &size, false)) return false;
  // The archive's file name alone does not settle it: the name stored inside must match the wanted
  // file too.
  return ToLowerSjis(stored) == ToLowerSjis(wanted);
}

std::string ReadSingleFilePakName(const std::string& archivePath) {
  CPlainFile file;
  if (file.Open(archivePath.c_str()) != 1) return std::string();
  std::string stored;
  uint32_t offset = 0, size = 0;
  // An empty string stands for failure here, so callers need no separate flag.
  if (!ReadSingleHeader(file, archivePath, &stored, &offset, &size, false)) return std::string();
  return stored;
}

bool ReadSingleFilePakEntry(const std::string& archivePath, std::string* storedName, uint32_t* offset,
                            uint32_t* size) {
  CPlainFile file;
  if (file.Open(archivePath.c_str()) != 1) return false;
  return ReadSingleHeader(file, archivePath, storedName, offset, size, true);
}
