// One save: the play data of the main game screen (with the parameter block), the resumable
// state of the talk scene, the player's memo, the time of saving and three flags, read and
// written as one packed file whose field order is fixed by the records' Serialize routines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/SerialStream.h"
#include "game/shell/data/ParamBlock.h"

class CRecordStream;

struct SavePoint {
  int32_t x = 0;
  int32_t y = 0;
};

// One line of talk.
class TalkRecord : public CSerializable {
 public:
  void Serialize(CSerialStream& stream) override;
  void Reset();
  void Assign(const TalkRecord& other) { *this = other; }

  std::string name;
  std::string text;
  std::string voice;
  int32_t voiceVolume = 0;
  int32_t voicePan = 0;
};

// The mirror of one sound channel.
class TalkSoundRecord : public CSerializable {
 public:
  void Serialize(CSerialStream& stream) override;
  void Reset() { *this = TalkSoundRecord(); }

  uint8_t looping = 0;
  int32_t isList = 0;
  std::string fileName;
  int32_t volume = 0;
  int32_t pan = 0;
  int32_t position = 0;
};

// The recorded state of one picture layer.
class TalkCgLayerRecord : public CSerializable {
 public:
  void Serialize(CSerialStream& stream) override;
  void Reset() { *this = TalkCgLayerRecord(); }

  uint8_t inUse = 0, shown = 0;
  int32_t key = 0;
  int32_t kind = 0;
  std::string file;
  int32_t frameCount = 0, frameWait = 0;
  uint8_t crossFade = 0;
  int32_t colour = 0;
  int32_t backdropType = 0;
  SavePoint position;
  int32_t rotationAngle = 0;
  SavePoint rotationCentre;
  float scaleX = 1.0f, scaleY = 1.0f;
  SavePoint scaleCentre;
  int32_t alpha = 256;
  int32_t showEffect = 0, showFrames = 0, hideEffect = 0, hideFrames = 0;
  uint8_t keysSet = 0, keysLoop = 0;
  std::string keyText;
  // What the key text ends with.
  SavePoint finalPosition;
  int32_t finalAlpha = 256;
  float finalScaleX = 1.0f, finalScaleY = 1.0f;
  SavePoint finalScaleCentre;
  int32_t finalRotationAngle = 0;
  SavePoint finalRotationCentre;
};

// The talk scene's resumable state.
class CScriptState : public CSerializable {
 public:
  static constexpr int kBalloons = 32;
  static constexpr int kSoundRecords = 90;  // 3 groups x 30 channels, group x 30 + channel

  CScriptState() = default;
  CScriptState(const CScriptState&) = delete;
  CScriptState& operator=(const CScriptState&) = delete;
  ~CScriptState() override = default;

  void Serialize(CSerialStream& stream) override;
  void Reset();
  void CopyFrom(const CScriptState& other);

  // The picture layer records, one per key in the order keys were first used. A typed record
  // on a key that has one resets that record and fills it again; otherwise it is appended.
  TalkCgLayerRecord* FindLayerRecord(int key);
  TalkCgLayerRecord& RecordImageLayer(int key, const std::string& file);
  TalkCgLayerRecord& RecordAnimeLayer(int key, const std::string& file, int frameCount, int frameWait, bool crossFade);
  TalkCgLayerRecord& RecordColorLayer(int key, uint32_t colour);
  TalkCgLayerRecord& RecordNoiseLayer(int key);
  TalkCgLayerRecord& RecordBackdropLayer(int key, int type);
  void RemoveLayerRecord(int key);
  void ClearLayers() { layers.clear(); }
  // The drawing order: lower keys first.
  static bool CompareLayerKeys(const TalkCgLayerRecord& a, const TalkCgLayerRecord& b) { return a.key < b.key; }

  std::string scriptPath;
  int32_t commandId = 0;
  uint8_t waitIgnoresSwitch = 0, waitHold = 0, waitEndsOnDecide = 0, waitEndsOnCancel = 0;
  int32_t waitCount = 0;
  uint8_t forcedSkip = 0;
  uint8_t screenText = 0;
  uint8_t hintShown = 0, hintSuppressed = 0;
  int32_t hintEventId = 0;
  std::string hintPicture;
  uint8_t reportActive = 0;
  int32_t reportStep = 0;
  uint8_t reportWindowWasShown = 0;
  uint8_t windowShown = 0;
  uint8_t messageShown = 0;
  TalkRecord message;
  std::array<uint8_t, kBalloons> balloonHasText{};
  std::array<int32_t, kBalloons> balloonShowEffect{}, balloonShowFrames{}, balloonHideEffect{}, balloonHideFrames{};
  std::array<int32_t, kBalloons> balloonRevealOn{}, balloonRevealFrames{}, balloonVanishOn{}, balloonVanishFrames{};
  std::array<SavePoint, kBalloons> balloonPosition{};
  std::array<int32_t, kBalloons> balloonFrame{};
  std::array<TalkRecord, kBalloons> balloonMessage{};
  std::array<uint8_t, kBalloons> balloonKeep{};
  std::array<uint8_t, kBalloons> balloonDone{};
  std::vector<TalkRecord> log;
  std::vector<std::unique_ptr<TalkCgLayerRecord>> layers;
  uint8_t quakeActive = 0;
  int32_t quakeMode = 0;
  std::array<TalkSoundRecord, kSoundRecords> sounds{};
};

// The data of one play-through of the main game screen. Screens also address it as numbered
// 32-bit ints (GetInt/SetInt): 0 is the table pointer, 1 innerScene and so on in declaration
// order, and int 59 + k is int k of the parameter block.
class CPlayData : public CSerializable {
 public:
  static constexpr int kParamBlockFirstInt = 59;
  static constexpr int kIntCount = kParamBlockFirstInt + CParamBlock::kIntCount;

  // Every field starts at its reset value.
  CPlayData() = default;
  CPlayData(const CPlayData&) = delete;
  CPlayData& operator=(const CPlayData&) = delete;
  ~CPlayData() override = default;

  void Serialize(CSerialStream& stream) override;
  void Reset();
  void CopyFrom(const CPlayData& other);
  bool IsEventSeen(int eventId) const { return params.IsEventSeen(eventId); }
  CParamBlock& GetParams() { return params; }
  void AddReadLetter(const std::string& picture) { params.AddReadLetter(picture); }

  // A byte reads as its value; the string's ints read 0 and ignore writes.
  int32_t GetInt(int n) const;
  void SetInt(int n, int32_t value);

  int32_t innerScene = 0;
  int32_t flowState = 0;
  int32_t eventId = 0;
  uint8_t choiceOpen = 0;
  std::string choicePicture;
  int32_t choiceCount = 0;
  int32_t choiceResult = 0;
  uint8_t eventRunning = 0;
  int32_t choiceState = 0;
  int32_t eventCategory = 0, eventNumber = 0;
  // The week cycle's 41 flow values (ints 18..58); only their order and widths are fixed here.
  int32_t flowA[3] = {};   // 18..20
  uint8_t flowB = 0;       // 21
  int32_t flowC = 0;       // 22
  uint8_t flowD = 0;       // 23
  int32_t flowE[24] = {};  // 24..47
  uint8_t flowF = 0;       // 48
  int32_t flowG[10] = {};  // 49..58
  CParamBlock params;
};

class CSaveData {
 public:
  static constexpr int kSlotCount = 36;

  CSaveData();
  CSaveData(const CSaveData&) = delete;
  CSaveData& operator=(const CSaveData&) = delete;
  virtual ~CSaveData() = default;

  // Everything but the clear-data flag.
  void Reset();
  // A damaged or cut file: one log line, the save reset, false. A missing file: no line, and
  // *missing (when asked for) says so.
  bool Load(const char* path, bool* missing = nullptr);
  // The same through the caller's stream, whose room is kept for its next load.
  bool Load(const char* path, CRecordStream& stream, bool* missing = nullptr);
  // The same from the unpacked content of a file.
  bool LoadPayload(const void* data, size_t size);
  // Written to a temporary beside the path and renamed over it: false, and any old file whole,
  // when the write fails.
  bool Save(const char* path);
  // Takes the time of saving and marks the save as holding a game.
  void StampTime();
  bool SaveWithTime(const char* path);
  bool Resave(const char* path);
  void CopyFrom(const CSaveData& other);
  void Serialize(CSerialStream& stream);

  CPlayData* GetPlayData() { return m_PlayData.get(); }
  CScriptState* GetScriptState() { return m_ScriptState.get(); }

  // A number (never 0) that one save's thumbnail carries to show whose picture it is: it follows
  // the game and the time of saving, not the memo, which is written again without a picture.
  uint32_t GetPairStamp();

  // "save\saveNN.sav" and "save\saveNN.bmp" of a slot 1..36; false (one log line) for any other.
  static bool GetSlotPath(int slot, std::string* path);
  static bool GetSlotThumbnailPath(int slot, std::string* path);

  std::string m_Memo;
  int32_t m_Year = 0, m_Month = 0, m_Day = 0, m_Hour = 0, m_Minute = 0, m_Second = 0;
  uint8_t m_ClearTag = 0;
  uint8_t m_ClearData = 0;
  uint8_t m_HasGame = 0;

 private:
  bool _LoadFrom(CRecordStream& stream, const char* what);

  std::unique_ptr<CPlayData> m_PlayData;
  std::unique_ptr<CScriptState> m_ScriptState;
};

// The suspended game, written at every exit and read at every start.
constexpr const char kSuspendSavePath[] = "save\\save00.sav";
