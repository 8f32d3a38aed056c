/*
 * Keeps the player's settings and gallery progress in one record, read from kConfigPath on
 * construction and written back on destruction. Serialize defines the stored layout for both
 * directions: Load and LoadPayload reach it through _LoadFrom, Save and SaveInBackground through
 * ConfigRecordContent. Background writes run in turn on one shared writer thread, and Save drains
 * that queue before it writes on the caller's thread. The marking methods match names and event
 * ids against lists parsed from the cfg text files and set entries in the progress arrays, which
 * the next write stores.
 */
#include "game/shell/data/ConfigData.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/SerialStream.h"
#include "engine/foundation/SystemUtil.h"
#include "game/shell/data/GameHelpers.h"
#include "game/shell/data/RecordStream.h"
#include "platform/kernel/JobThread.h"

namespace {

// A track's position here is its index in m_BgmHeard, which is stored in the file, so reordering
// entries would move saved marks to other tracks. kBgmTableSize must stay within kBgmCount; 19 of
// 30 are used.
const char* const kBgmTable[CConfigData::kBgmTableSize] = {
    "bgm\\bgm_001.ogg", "bgm\\bgm_002.ogg", "bgm\\bgm_003.ogg", "bgm\\bgm_004.ogg", "bgm\\bgm_005.ogg",
    "bgm\\bgm_006.ogg", "bgm\\bgm_007.ogg", "bgm\\bgm_008.ogg", "bgm\\bgm_009.ogg", "bgm\\bgm_010.ogg",
    "bgm\\bgm_011.ogg", "bgm\\bgm_012.ogg", "bgm\\bgm_013.ogg", "bgm\\bgm_014.ogg", "bgm\\bgm_015.ogg",
    "bgm\\bgm_016.ogg", "bgm\\bgm_017.ogg", "bgm\\bgm_018.ogg", "bgm\\Pelotrin_Full_Vo Off.ogg",
};

template <class T>
void SerializeBytes(CSerialStream& stream, T* values, size_t count) {
  for (size_t i = 0; i < count; ++i) stream.Serialize(values[i]);
}


std::string ListFileName(const char* family, int n) {
  // ("cgview", 3) gives cfg\cgview3.txt. snprintf cuts a result longer than 31 characters, so a
  // longer family name needs a larger buffer.
  char name[32];
  std::snprintf(name, sizeof name, "cfg\\%s%d.txt", family, n);
  return name;
}

// The content in the order of CConfigData::Serialize.
std::unique_ptr<CSerialStream> ConfigRecordContent(CConfigData& record) {
  auto stream = std::make_unique<CRecordStream>(true);
  stream->GetBuffer().reserve(CConfigData::kStoredSize);
  record.Serialize(*stream);
  return stream;
}

// What a write does with the record's content: a file that could not be read is kept aside (or
// the write refused), then the content goes through a temporary beside the file.
bool WriteConfigRecord(CSerialStream& stream) {
  if (!KeepUnreadableFileAside(kConfigPath, "CConfigData::Save()")) return false;
  return stream.SaveToFile(kConfigPath);
}

// The settings' writer: reading the old file back, packing and writing take longer than a
// frame; the options screen hands its record here as it is left.
platform::JobThread& ConfigRecordWriter() {
  // Built on first use and shared by all records, so background writes from different records to
  // the one file queue behind each other.
  static platform::JobThread writer;
  return writer;
}

}  // namespace

// The vectors must have their full size before Load, because Serialize works straight on their
// storage and does not resize them. Load then gives the settings without an initialiser their
// values, through Reset when the file cannot be read.
CConfigData::CConfigData()
    : m_CgSeen(kCgCount, 0), m_VariantMasks(kCgCount, 0), m_ReplaySeen(kReplayCount, 0) {
  Load();
}

// The write happens on this thread after the queued ones, so destruction can take as long as they
// do.
CConfigData::~CConfigData() {
  if (m_AutoSave) Save();
}

// An index outside 0 to 18 gives an empty string rather than null.
const char* CConfigData::GetBgmTablePath(int index) {
  return index >= 0 && index < kBgmTableSize ? kBgmTable[index] : "";
}

// Leaves m_NoticeSeen and the progress arrays alone, so the settings can be put back without
// losing the gallery; Reset clears those too.
void CConfigData::SetDefaults() {
  m_ScreenMode = 0;
  m_Effects = 1;
  m_ScriptWaits = 1;
  m_Confirm = 1;
  m_Hints = 1;
  m_AutoMode = 0;
  m_TextSpeed = 50;
  m_AutoWait = 50;
  m_WindowOpacity = 100;
  m_SkipMode = 0;
  m_BgmVolume = 80;
  m_SeVolume = 100;
  m_VoiceVolume = 80;
  std::fill(std::begin(m_VoiceOn), std::end(m_VoiceOn), 1);
  m_RightClick = 0;
  m_LastSlot = 0;
}

void CConfigData::Reset() {
  SetDefaults();
  m_NoticeSeen = 0;
  std::fill(std::begin(m_BgmHeard), std::end(m_BgmHeard), 0);
  // The vectors keep their length. memset counts bytes, hence the factor for the masks: 100,000
  // ints are 400,000 bytes.
  std::memset(m_CgSeen.data(), 0, m_CgSeen.size());
  std::memset(m_ReplaySeen.data(), 0, m_ReplaySeen.size());
  std::memset(m_VariantMasks.data(), 0, m_VariantMasks.size() * sizeof(int32_t));
}

// The order and width of these calls are the file format, so a field moved or resized shifts what
// follows it in existing files. The sum must match kStoredSize: ten ints (40), six single bytes
// (6), 16 voice switches and 30 heard marks make 92, and the big arrays add 600,000.
void CConfigData::Serialize(CSerialStream& stream) {
  stream.Serialize(m_ScreenMode);
  stream.Serialize(m_Effects).Serialize(m_ScriptWaits).Serialize(m_Confirm).Serialize(m_Hints).Serialize(m_AutoMode);
  stream.Serialize(m_TextSpeed).Serialize(m_AutoWait).Serialize(m_WindowOpacity).Serialize(m_SkipMode);
  stream.Serialize(m_BgmVolume).Serialize(m_SeVolume).Serialize(m_VoiceVolume).Serialize(m_RightClick);
  stream.Serialize(m_LastSlot).Serialize(m_NoticeSeen);
  SerializeBytes(stream, m_VoiceOn, kVoiceCount);
  SerializeBytes(stream, m_BgmHeard, kBgmCount);
  // The three big arrays move as raw bytes where the machine's byte order allows, a few calls
  // each rather than 300,000.
  SerializeArray<uint8_t, kCgCount>(stream, m_CgSeen.data());
  SerializeArray<uint8_t, kReplayCount>(stream, m_ReplaySeen.data());
  SerializeArray<int32_t, kCgCount>(stream, m_VariantMasks.data());
}

bool CConfigData::Load() {
  CRecordStream stream(false);
  return Load(stream);
}

bool CConfigData::Load(CRecordStream& stream) {
  // The caller's stream may have been left set for writing, in which case Serialize would store
  // the record instead of filling it.
  stream.SetDirection(false);
  if (!stream.LoadFromFile(kConfigPath)) {
    // What stands there is kept (aside, or in place) when the settings are next written.
    if (stream.WasMissing())
      DebugPrintf("CConfigData::Load() 設定ファイルが読み込めないため初期設定にします。<%s>", kConfigPath);
    else
      DebugPrintf("CConfigData::Load() 設定ファイルが読み込めないため初期設定にします。<%s> %s", kConfigPath,
                  DescribeStoredFileState(stream.GetFailure()));
    Reset();
    return false;
  }
  return _LoadFrom(stream);
}

bool CConfigData::LoadPayload(const void* data, size_t size) {
  CRecordStream stream(false);
  stream.SetLoadBytes(data, size);
  return _LoadFrom(stream);
}

// A size mismatch is logged but still answers true, so Load does not reset the record because of
// it.
bool CConfigData::_LoadFrom(CRecordStream& stream) {
  // A file of another size (another copy of the game wrote it, or it was cut) is read as far as
  // it goes: the fields past its end read 0, so the gallery progress it holds is kept.
  Serialize(stream);
  if (!stream.IsWhole()) {
    DebugPrintf("CConfigData::Load() 設定ファイルの大きさが違います。読めない項目は0になります。[%u/%ubyte]",
                static_cast<unsigned>(stream.GetBuffer().size()), static_cast<unsigned>(kStoredSize));
  }
  // The last slot indexes the 36 save slots.
  if (m_LastSlot < 0 || m_LastSlot >= kSlotCount) {
    DebugPrintf("CConfigData::Load() 最後のスロット番号が範囲外です。[%d]", static_cast<int>(m_LastSlot));
    m_LastSlot = 0;
  }
  return true;
}

bool CConfigData::Save() {
  std::unique_ptr<CSerialStream> content = ConfigRecordContent(*this);
  // Older records still queued must reach the file before this one, or they would replace it
  // afterwards. The wait also keeps two threads from writing the file at once.
  ConfigRecordWriter().Finish();
  return WriteConfigRecord(*content);
}

void CConfigData::SaveInBackground(std::function<void(bool)> done) {
  // The record is serialized on the caller's thread, so later changes to it do not reach this
  // write. The shared pointer keeps the bytes alive until the job has run.
  std::shared_ptr<CSerialStream> content = ConfigRecordContent(*this);
  ConfigRecordWriter().Queue([content, done = std::move(done)] {
    const bool written = WriteConfigRecord(*content);
    if (done) done(written);
  });
}

void CConfigData::FinishBackgroundSaves() { ConfigRecordWriter().Finish(); }

void CConfigData::HoldBackgroundSaves(bool held) { ConfigRecordWriter().Hold(held); }

void CConfigData::CopyFrom(const CConfigData& other) {
  // m_AutoSave is not copied below: whether a record writes itself at destruction stays its own
  // setting.
  if (&other == this) return;
  m_ScreenMode = other.m_ScreenMode;
  m_Effects = other.m_Effects;
  m_ScriptWaits = other.m_ScriptWaits;
  m_Confirm = other.m_Confirm;
  m_Hints = other.m_Hints;
  m_AutoMode = other.m_AutoMode;
  m_TextSpeed = other.m_TextSpeed;
  m_AutoWait = other.m_AutoWait;
  m_WindowOpacity = other.m_WindowOpacity;
  m_SkipMode = other.m_SkipMode;
  m_BgmVolume = other.m_BgmVolume;
  m_SeVolume = other.m_SeVolume;
  m_VoiceVolume = other.m_VoiceVolume;
  std::memcpy(m_VoiceOn, other.m_VoiceOn, sizeof m_VoiceOn);
  m_RightClick = other.m_RightClick;
  m_LastSlot = other.m_LastSlot;
  m_NoticeSeen = other.m_NoticeSeen;
  m_CgSeen = other.m_CgSeen;
  m_VariantMasks = other.m_VariantMasks;
  m_ReplaySeen = other.m_ReplaySeen;
  std::memcpy(m_BgmHeard, other.m_BgmHeard, sizeof m_BgmHeard);
}

void CConfigData::MarkBgmHeard(const std::string& name) {
  // Both sides are brought to the same form, so "BGM_003" and "bgm/bgm_003.ogg" both become
  // bgm\bgm_003.ogg and mark index 2. A name outside the table changes nothing.
  std::string wanted = ToLowerSjis(MakePath(name, "bgm", "ogg"));
  for (int i = 0; i < kBgmTableSize; ++i) {
    if (ToLowerSjis(MakePath(kBgmTable[i], "bgm", "ogg")) == wanted) {
      m_BgmHeard[i] = 1;
      return;
    }
  }
}

void CConfigData::MarkCgSeen(const std::string& name) { MarkCgSeen(name, GetCgViewList()); }

void CConfigData::MarkCgSeen(const std::string& name, const std::vector<CgViewEntry>& list) {
  // Only the case is folded here, so the name must already have the list's form, with backslashes
  // and extension. The loop goes through the whole list because a picture may stand in more than
  // one row.
  std::string lower = ToLowerSjis(name);
  for (const CgViewEntry& entry : list) {
    // The list holds only rows whose numbers index the arrays and that have pictures.
    size_t number = static_cast<size_t>(entry.number);
    if (entry.variants.size() == 1) {
      if (entry.variants[0] == lower) m_CgSeen[number] = 1;
      continue;
    }
    // The mask gathers variants over many calls, one bit per variant in row order.
    uint32_t mask = static_cast<uint32_t>(m_VariantMasks[number]);
    for (size_t i = 0; i < entry.variants.size(); ++i)
      if (entry.variants[i] == lower) mask |= 1u << i;
    m_VariantMasks[number] = static_cast<int32_t>(mask);
    // Every variant but the first must have been seen.
    uint32_t all = (1u << entry.variants.size()) - 1;
    // With three variants all is 7. A mask of 6 leaves 1, the first variant alone, and the CG
    // counts as seen; a mask of 3 leaves 4 and it does not.
    uint32_t missing = all & ~mask;
    if (missing == 0 || missing == 1) m_CgSeen[number] = 1;
  }
}

void CConfigData::MarkReplaySeen(int eventId) { MarkReplaySeen(eventId, GetPlayViewList()); }

void CConfigData::MarkReplaySeen(int eventId, const std::vector<PlayViewEntry>& list) {
  for (const PlayViewEntry& entry : list) {
    // The first row with this event id decides: an index of -1 ends the search without a mark.
    if (entry.closingEventId != eventId) continue;
    if (entry.replayIndex != -1) m_ReplaySeen[static_cast<size_t>(entry.replayIndex)] = 1;
    return;
  }
}

namespace {
// Fields 2 to 10 of a row are its variants; the masks have room for many more.
constexpr int kCgFields = 10;
// MarkCgSeen shifts 1u by the number of variants, which is defined only below 32.
static_assert(kCgFields - 1 < 32);
// What a gallery can show of a file: 72 cells, of up to 99 pictures each in the picture gallery.
constexpr size_t kMaxPlayViewRows = 72;
constexpr size_t kMaxCgViewRows = 72 * 99;
}  // namespace

std::vector<CgViewEntry> LoadCgViewList() {
  std::vector<CgViewEntry> list;
  for (int n = 1; n <= 6; ++n) {
    std::string path = ListFileName("cgview", n);
    CCsvReader reader;
    if (!reader.LoadFile(path.c_str())) continue;
    std::string fields[kCgFields];
    size_t rows = 0;
    while (reader.ReadFields(kCgFields, fields)) {
      if (fields[0].empty() || fields[0] == "#p" || fields[0] == "##") continue;
      // Blank rows and those starting with #p or ## do not count towards the limit; rows rejected
      // further down do.
      if (++rows > kMaxCgViewRows) {
        DebugPrintf("LoadCgViewList() 行が多すぎるため%u行目以降を読みません <%s>", static_cast<unsigned>(rows), path.c_str());
        break;
      }
      CgViewEntry entry;
      entry.number = StringToInt(fields[0].c_str());
      // The variants end at the first empty field, so a gap hides what follows it. Their order
      // gives the mask bits, so reordering a row changes the meaning of saved masks.
      for (int i = 1; i < kCgFields && !fields[i].empty(); ++i) entry.variants.push_back(MakePath(fields[i], "", "bmp"));
      // MarkCgSeen indexes its arrays without a check and relies on this one. A mask stored at
      // 35018 to 35021 would overwrite the hint window's view.
      if (entry.number < 0 || entry.number >= CConfigData::kCgCount || CConfigData::IsHintWindowInt(entry.number) ||
          entry.variants.empty()) {
        DebugPrintf("LoadCgViewList() 例外処理 <%s> CG番号:%d 差分:%d", path.c_str(), static_cast<int>(entry.number),
                    static_cast<int>(entry.variants.size()));
        continue;
      }
      list.push_back(std::move(entry));
    }
  }
  return list;
}

std::vector<PlayViewEntry> LoadPlayViewList() {
  std::vector<PlayViewEntry> list;
  for (int n = 1; n <= 6; ++n) {
    std::string path = ListFileName("playview", n);
    CCsvReader reader;
    if (!reader.LoadFile(path.c_str())) continue;
    std::string fields[5];
    size_t rows = 0;
    while (reader.ReadFields(5, fields)) {
      if (fields[0].empty()) continue;
      if (++rows > kMaxPlayViewRows) {
        DebugPrintf("LoadPlayViewList() 行が多すぎるため%u行目以降を読みません <%s>", static_cast<unsigned>(rows), path.c_str());
        break;
      }
      PlayViewEntry entry;
      entry.replayIndex = StringToInt(fields[0].c_str());
      entry.closingEventId = StringToInt(fields[4].c_str());
      // -1 passes because MarkReplaySeen tests for it; other numbers are used there as an index
      // unchecked.
      if (entry.replayIndex != -1 && (entry.replayIndex < 0 || entry.replayIndex >= CConfigData::kReplayCount)) {
        DebugPrintf("LoadPlayViewList() 例外処理 <%s> 回想番号:%d", path.c_str(), static_cast<int>(entry.replayIndex));
        continue;
      }
      list.push_back(entry);
    }
  }
  return list;
}

const std::vector<CgViewEntry>& GetCgViewList() {
  // Built once, even when threads race for the first call, and that call pays for reading the
  // files. Later edits to them are not seen by this process.
  static const std::vector<CgViewEntry> s_list = LoadCgViewList();
  return s_list;
}

const std::vector<PlayViewEntry>& GetPlayViewList() {
  static const std::vector<PlayViewEntry> s_list = LoadPlayViewList();
  return s_list;
}
