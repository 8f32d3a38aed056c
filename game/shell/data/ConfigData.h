// The player's settings together with the gallery progress kept across play-throughs (music
// heard, pictures and their variants seen, replays watched), read from save\cfg.sav when made
// and written back when destroyed; and the picture and replay lists of cfg\cgview1..6.txt and
// cfg\playview1..6.txt that the marking operations need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSerialStream;
class CRecordStream;

// One picture row of cfg\cgviewN.txt: its number and its variant pictures (MakePath forms).
struct CgViewEntry {
  int32_t number = 0;
  std::vector<std::string> variants;
};

// One row of cfg\playviewN.txt: the replay-seen index (-1: never marked) and the id of the event
// whose end marks it.
struct PlayViewEntry {
  int32_t replayIndex = 0;
  int32_t closingEventId = 0;
};

class CConfigData {
 public:
  static constexpr int kCgCount = 100000;
  static constexpr int kReplayCount = 100000;
  static constexpr int kBgmCount = 30;
  static constexpr int kBgmTableSize = 19;
  static constexpr int kVoiceCount = 16;
  static constexpr int kSlotCount = 36;
  // Four ints of the variant-mask array that hold the hint window's view; no CG may use them.
  static constexpr int kHintWindowFirstInt = 35018;
  static constexpr int kHintWindowInts = 4;
  // The content of save\cfg.sav.
  static constexpr uint32_t kStoredSize = 600092;

  // Loads save\cfg.sav (defaults when it cannot).
  CConfigData();
  CConfigData(const CConfigData&) = delete;
  CConfigData& operator=(const CConfigData&) = delete;
  // Writes save\cfg.sav (unless auto-save was turned off).
  virtual ~CConfigData();

  void SetDefaults();
  void Reset();
  // A missing, damaged or cut file: one log line, Reset, false.
  bool Load();
  // The same through the caller's stream, whose room is kept for its next load: a reader that
  // loads the file again and again (a fuzzer) unpacks each time into memory it already has.
  bool Load(CRecordStream& stream);
  // The same from the unpacked content of a file.
  bool LoadPayload(const void* data, size_t size);
  // Through a temporary beside the file: false, and the old file whole, when the write fails.
  // Any write still queued by SaveInBackground is done first, so a later write is never
  // overtaken by an earlier one.
  bool Save();
  // The same write, of the record as it is now, done on the settings' writer thread after the
  // ones queued before it: the caller's frame only copies the record. `done` is told the
  // answer there.
  void SaveInBackground(std::function<void(bool)> done = {});
  // Waits until every write queued so far is done.
  static void FinishBackgroundSaves();
  // Test seam: while held, the writer starts no queued write (FinishBackgroundSaves releases).
  static void HoldBackgroundSaves(bool held);
  void CopyFrom(const CConfigData& other);
  void Serialize(CSerialStream& stream);
  // A record that only reads the file (a fuzzer, a tool) turns off the write at destruction.
  void SetAutoSave(bool on) { m_AutoSave = on; }

  // What the game object's marking operations do.
  void MarkBgmHeard(const std::string& name);
  void MarkCgSeen(const std::string& name);
  void MarkCgSeen(const std::string& name, const std::vector<CgViewEntry>& list);
  void MarkReplaySeen(int eventId);
  void MarkReplaySeen(int eventId, const std::vector<PlayViewEntry>& list);

  static const char* GetBgmTablePath(int index);
  static bool IsHintWindowInt(int n) { return n >= kHintWindowFirstInt && n < kHintWindowFirstInt + kHintWindowInts; }

  int32_t m_ScreenMode;
  uint8_t m_Effects;
  uint8_t m_ScriptWaits;
  uint8_t m_Confirm;
  uint8_t m_Hints;
  uint8_t m_AutoMode;
  int32_t m_TextSpeed;
  int32_t m_AutoWait;
  int32_t m_WindowOpacity;
  int32_t m_SkipMode;
  int32_t m_BgmVolume;
  int32_t m_SeVolume;
  int32_t m_VoiceVolume;
  uint8_t m_VoiceOn[kVoiceCount];
  int32_t m_RightClick;
  int32_t m_LastSlot;
  uint8_t m_NoticeSeen = 0;
  std::vector<uint8_t> m_CgSeen;
  std::vector<int32_t> m_VariantMasks;
  std::vector<uint8_t> m_ReplaySeen;
  uint8_t m_BgmHeard[kBgmCount] = {};

 private:
  bool _LoadFrom(CRecordStream& stream);

  bool m_AutoSave = true;
};

// The lists, read from every file of their family in turn; a bad row (a number outside the
// arrays, a CG number of the hint window's ints, a CG without pictures) is left out with one
// log line.
std::vector<CgViewEntry> LoadCgViewList();
std::vector<PlayViewEntry> LoadPlayViewList();
// The same, built on first use and kept until exit.
const std::vector<CgViewEntry>& GetCgViewList();
const std::vector<PlayViewEntry>& GetPlayViewList();

constexpr const char kConfigPath[] = "save\\cfg.sav";
