#include "game/shell/data/RecordStream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FindFile.h"
#include "engine/foundation/PathUtil.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileAttributes.h"

void TransferArray(CSerialStream& stream, void* data, size_t count, size_t width) {
  uint8_t* bytes = static_cast<uint8_t*>(data);
  const size_t total = count * width;
  const size_t size = stream.GetBuffer().size(), position = stream.GetPosition();
  const size_t left = position <= size ? size - position : 0;
  if (stream.IsStoring() || left >= total) {
    stream.Transfer(bytes, static_cast<uint32_t>(total));
    return;
  }
  const size_t whole = left / width * width;
  if (whole > 0) stream.Transfer(bytes, static_cast<uint32_t>(whole));
  stream.Transfer(bytes + whole, static_cast<uint32_t>(width));
  std::memset(bytes + whole + width, 0, total - whole - width);
}

StoredFileState ClassifyStoredFile(const char* path, DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return StoredFileState::kMissing;
    case ERROR_SUCCESS: return StoredFileState::kDamaged;  // opened and read: the bytes are at fault
    case ERROR_ACCESS_DENIED: {
      // The system gives one answer for both; the attributes tell them apart.
      const DWORD attributes = path != nullptr ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return StoredFileState::kFolder;
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return StoredFileState::kNotAFile;
      return StoredFileState::kNoPermission;
    }
    default: return StoredFileState::kReadError;
  }
}

const char* DescribeStoredFileState(StoredFileState state) {
  switch (state) {
    case StoredFileState::kMissing: return "ファイルがありません";
    case StoredFileState::kDamaged: return "ファイルが壊れています";
    case StoredFileState::kNoPermission: return "ファイルを読む権限がありません";
    case StoredFileState::kFolder: return "ファイルの場所にフォルダがあります";
    case StoredFileState::kNotAFile: return "ファイルの場所にファイルでないもの(FIFOや装置)があります";
    case StoredFileState::kReadError: return "ファイルの読み込み中にエラーが起きました";
  }
  return "";
}

bool KeepUnreadableFileAside(const char* path, const char* caller) {
  CRecordStream probe(false);
  if (probe.LoadFromFile(path)) return true;
  const StoredFileState state = probe.GetFailure();
  if (state == StoredFileState::kMissing) return true;
  if (state == StoredFileState::kFolder || state == StoredFileState::kNotAFile ||
      state == StoredFileState::kReadError) {
    // A folder, a FIFO or a device is no copy of the record, and a file the system failed to read
    // may read again: each stays where it is, and the record is not written.
    DebugPrintf("%s %sので書き込みません。<%s>", caller, DescribeStoredFileState(state), path);
    return false;
  }
  return SetFileAside(path, caller);
}

namespace {

// How many damaged copies of one file are kept beside it; past it the oldest goes.
constexpr size_t kKeptAsideBound = 5;

// The number of a copy of file kept aside as name: 1 for FILE.damaged, n for FILE.damaged.n
// (n from 2, as written), 0 for any other name.
uint32_t KeptAsideNumber(const std::string& name, const std::string& file) {
  const std::string stem = ToLowerSjis(file) + ".damaged";
  const std::string lower = ToLowerSjis(name);
  if (lower.compare(0, stem.size(), stem) != 0) return 0;
  if (lower.size() == stem.size()) return 1;
  const std::string digits = lower.substr(stem.size() + 1);
  if (lower[stem.size()] != '.' || digits.empty() || digits.size() > 9 || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const uint32_t number = static_cast<uint32_t>(std::stoul(digits));
  return number >= 2 ? number : 0;
}

std::string KeptAsidePath(const std::string& path, uint32_t number) {
  return path + ".damaged" + (number > 1 ? "." + std::to_string(number) : std::string());
}

}  // namespace

bool SetFileAside(const char* path, const char* caller) {
  // Each damaged copy keeps a name of its own, numbered in the order they were kept: the next
  // one never takes an earlier one's name, so none is lost to a later one.
  std::string folder, file;
  SplitPath(path, folder, file);
  const std::string prefix(path, std::strlen(path) - file.size());
  std::map<uint32_t, std::string> kept;  // the files, oldest first
  uint32_t last = 0;
  CFindFile find;
  WIN32_FIND_DATAA found;
  for (bool more = find.FindFirst((std::string(path) + ".damaged*").c_str(), &found); more;
       more = find.FindNext(&found)) {
    const uint32_t number = KeptAsideNumber(found.cFileName, file);
    if (number == 0) continue;
    last = std::max(last, number);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) kept[number] = prefix + found.cFileName;
  }
  find.Close();

  std::string aside;
  bool moved = false;
  // A name taken since the look (another copy of the game) is passed over, never replaced.
  for (int tries = 0; tries < 3 && !moved; ++tries) {
    aside = KeptAsidePath(path, ++last);
    moved = MoveFileExA(path, aside.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!moved && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  if (!moved) {
    DebugPrintf("%s 読めないファイルを別名で残せないので書き込みません。<%s> -> <%s>", caller, path, aside.c_str());
    return false;
  }
  DebugPrintf("%s 読めないファイルを別名で残しました。<%s> -> <%s>", caller, path, aside.c_str());
  // The oldest goes only once the new copy is kept: a kill between leaves one too many, never
  // one too few, and the next keep removes it.
  kept[last] = aside;
  while (kept.size() > kKeptAsideBound) {
    const std::string& oldest = kept.begin()->second;
    if (DeleteFileA(oldest.c_str()))
      DebugPrintf("%s 別名で残したファイルが%u個を超えたので、一番古いものを消しました。<%s>", caller,
                  static_cast<unsigned>(kKeptAsideBound), oldest.c_str());
    else
      DebugPrintf("%s 別名で残したファイルが%u個を超えましたが、一番古いものを消せません。<%s>", caller,
                  static_cast<unsigned>(kKeptAsideBound), oldest.c_str());
    kept.erase(kept.begin());
  }
  return true;
}

bool CRecordStream::LoadFromFile(const char* path) {
  m_RanShort = false;
  // The open and the read set the system's error when they fail, and it tells a missing file
  // from one that is there but cannot be read, so a caller need not look for the file again.
  SetLastError(ERROR_SUCCESS);
  const bool loaded = CSerialStream::LoadFromFile(path);
  m_State = loaded ? StoredFileState::kDamaged : ClassifyStoredFile(path, GetLastError());
  return loaded;
}

void CRecordStream::SetLoadBytes(const void* data, size_t size) {
  Reset();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (size > 0) GetBuffer().assign(p, p + size);
  SetDirection(false);
  m_RanShort = false;
}

CSerialStream& CRecordStream::Serialize(std::string& value) {
  if (IsStoring()) {
    if constexpr (std::endian::native == std::endian::little) {
      const int32_t length = static_cast<int32_t>(value.size());
      _Append(&length, sizeof length);
      _Append(value.data(), value.size());
      return *this;
    }
  }
  // An empty text needs no more than its length read; any other, or a length that is damaged,
  // the plain stream reads and checks.
  if (IsLoading()) {
    const std::vector<uint8_t>& bytes = GetBuffer();
    const size_t position = GetPosition();
    if (position > bytes.size() || bytes.size() - position < 4) {  // no length left: empty
      m_RanShort = true;
      value.clear();
      return *this;
    }
    if (bytes[position] == 0 && bytes[position + 1] == 0 && bytes[position + 2] == 0 && bytes[position + 3] == 0) {
      _Advance(4);
      value.clear();
      return *this;
    }
  }
  return CSerialStream::Serialize(value);
}

void CRecordStream::Transfer(void* bytes, uint32_t count) {
  if (IsLoading()) {
    size_t size = GetBuffer().size();
    if (GetPosition() > size || size - GetPosition() < count) m_RanShort = true;
  }
  CSerialStream::Transfer(bytes, count);
}
