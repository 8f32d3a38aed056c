/*
 * Holds one saved game in memory and moves it to and from its slot file: play data, script state,
 * memo, time and a few marks. The same Serialize methods read and write, the stream's direction
 * deciding which, so the order of their calls is the file's layout. Saving packs the fields into a
 * stream, has an unreadable old file set aside and only then writes. Loading fills a stream from
 * the file and reads the fields out of it, or resets the save when the file cannot be loaded.
 * CPlayData also gives access to its ints by number, passing the higher numbers on to its
 * parameter block.
 */
#include "game/shell/data/SaveData.h"

#include <cstdio>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"
#include "game/shell/data/RecordStream.h"

namespace {

// Smallest stored sizes, so that a count read from a damaged file never promises more records
// than its bytes can hold.
constexpr uint32_t kTalkRecordMinBytes = 3 * 4 + 2 * 4;
// The sum of a layer's fields with its texts empty: 32 values of four bytes, a text counting as
// its bare length, and five one-byte flags, 32 * 4 + 5 = 133. At this size 400 bytes can hold
// three layers at most. A field added to TalkCgLayerRecord::Serialize has to be counted here too.
constexpr uint32_t kLayerRecordMinBytes = 133;

void SerializePoint(CSerialStream& stream, SavePoint& point) { stream.Serialize(point.x).Serialize(point.y); }

}  // namespace

// Three texts and two numbers: with the texts empty only their four-byte lengths are stored, which
// gives the 20 bytes of kTalkRecordMinBytes. Changing the fields here changes that minimum.
void TalkRecord::Serialize(CSerialStream& stream) {
  stream.Serialize(name).Serialize(text).Serialize(voice).Serialize(voiceVolume).Serialize(voicePan);
}

void TalkRecord::Reset() {
  name.clear();
  text.clear();
  voice.clear();
  voiceVolume = 0;
  voicePan = 0;
}

void TalkSoundRecord::Serialize(CSerialStream& stream) {
  stream.Serialize(looping).Serialize(isList).Serialize(fileName).Serialize(volume).Serialize(pan).Serialize(position);
}

void TalkCgLayerRecord::Serialize(CSerialStream& stream) {
  stream.Serialize(inUse).Serialize(shown).Serialize(key).Serialize(kind).Serialize(file);
  stream.Serialize(frameCount).Serialize(frameWait).Serialize(crossFade).Serialize(colour).Serialize(backdropType);
  SerializePoint(stream, position);
  stream.Serialize(rotationAngle);
  SerializePoint(stream, rotationCentre);
  stream.Serialize(scaleX).Serialize(scaleY);
  SerializePoint(stream, scaleCentre);
  stream.Serialize(alpha).Serialize(showEffect).Serialize(showFrames).Serialize(hideEffect).Serialize(hideFrames);
  stream.Serialize(keysSet).Serialize(keysLoop).Serialize(keyText);
  SerializePoint(stream, finalPosition);
  stream.Serialize(finalAlpha).Serialize(finalScaleX).Serialize(finalScaleY);
  SerializePoint(stream, finalScaleCentre);
  stream.Serialize(finalRotationAngle);
  SerializePoint(stream, finalRotationCentre);
}

// The fixed arrays keep their length and are filled with blanks, while the log and the layers
// become empty. The layer records are destroyed with the list, so a pointer to one must not be
// kept across this call.
void CScriptState::Reset() {
  scriptPath.clear();
  commandId = 0;
  waitIgnoresSwitch = waitHold = waitEndsOnDecide = waitEndsOnCancel = 0;
  waitCount = 0;
  forcedSkip = screenText = hintShown = hintSuppressed = 0;
  hintEventId = 0;
  hintPicture.clear();
  reportActive = 0;
  reportStep = 0;
  reportWindowWasShown = windowShown = messageShown = 0;
  message.Reset();
  balloonHasText.fill(0);
  for (auto* values : {&balloonShowEffect, &balloonShowFrames, &balloonHideEffect, &balloonHideFrames, &balloonRevealOn,
                       &balloonRevealFrames, &balloonVanishOn, &balloonVanishFrames, &balloonFrame})
    values->fill(0);
  balloonPosition.fill(SavePoint());
  for (TalkRecord& record : balloonMessage) record.Reset();
  balloonKeep.fill(0);
  balloonDone.fill(0);
  log.clear();
  layers.clear();
  quakeActive = 0;
  quakeMode = 0;
  for (TalkSoundRecord& record : sounds) record.Reset();
}

void CScriptState::CopyFrom(const CScriptState& other) {
  // Without this a copy onto itself would clear the layers below before reading them, and lose
  // them.
  if (&other == this) return;
  scriptPath = other.scriptPath;
  commandId = other.commandId;
  waitIgnoresSwitch = other.waitIgnoresSwitch;
  waitHold = other.waitHold;
  waitEndsOnDecide = other.waitEndsOnDecide;
  waitEndsOnCancel = other.waitEndsOnCancel;
  waitCount = other.waitCount;
  forcedSkip = other.forcedSkip;
  screenText = other.screenText;
  hintShown = other.hintShown;
  hintSuppressed = other.hintSuppressed;
  hintEventId = other.hintEventId;
  hintPicture = other.hintPicture;
  reportActive = other.reportActive;
  reportStep = other.reportStep;
  reportWindowWasShown = other.reportWindowWasShown;
  windowShown = other.windowShown;
  messageShown = other.messageShown;
  message = other.message;
  balloonHasText = other.balloonHasText;
  balloonShowEffect = other.balloonShowEffect;
  balloonShowFrames = other.balloonShowFrames;
  balloonHideEffect = other.balloonHideEffect;
  balloonHideFrames = other.balloonHideFrames;
  balloonRevealOn = other.balloonRevealOn;
  balloonRevealFrames = other.balloonRevealFrames;
  balloonVanishOn = other.balloonVanishOn;
  balloonVanishFrames = other.balloonVanishFrames;
  balloonPosition = other.balloonPosition;
  balloonFrame = other.balloonFrame;
  balloonMessage = other.balloonMessage;
  balloonKeep = other.balloonKeep;
  balloonDone = other.balloonDone;
  log = other.log;
  // The layers are held by unique_ptr, so the list cannot simply be assigned: each record is
  // cloned, and the two states then share none. Every pointer in the other list must be set, since
  // it is dereferenced unchecked.
  layers.clear();
  layers.reserve(other.layers.size());
  for (const auto& layer : other.layers) layers.push_back(std::make_unique<TalkCgLayerRecord>(*layer));
  quakeActive = other.quakeActive;
  quakeMode = other.quakeMode;
  sounds = other.sounds;
}

void CScriptState::Serialize(CSerialStream& stream) {
  stream.Serialize(scriptPath).Serialize(commandId);
  stream.Serialize(waitIgnoresSwitch).Serialize(waitHold).Serialize(waitEndsOnDecide).Serialize(waitEndsOnCancel);
  stream.Serialize(waitCount).Serialize(forcedSkip).Serialize(windowShown).Serialize(messageShown);
  stream.Serialize(message);
  stream.Serialize(reportActive).Serialize(reportStep).Serialize(reportWindowWasShown);
  // A fixed array is stored without a count, its length coming from its type. Changing a length
  // moves everything stored after it.
  SerializeArray(stream, balloonHasText);
  // balloonFrame is not in this list, although Reset fills it together with these eight: its place
  // in the file is after the positions.
  for (auto* values : {&balloonShowEffect, &balloonShowFrames, &balloonHideEffect, &balloonHideFrames, &balloonRevealOn,
                       &balloonRevealFrames, &balloonVanishOn, &balloonVanishFrames})
    SerializeArray(stream, *values);
  for (SavePoint& point : balloonPosition) SerializePoint(stream, point);
  SerializeArray(stream, balloonFrame);
  for (TalkRecord& record : balloonMessage) stream.Serialize(record);
  SerializeArray(stream, balloonKeep);
  SerializeArray(stream, balloonDone);
  stream.Serialize(hintShown).Serialize(hintSuppressed).Serialize(hintEventId).Serialize(hintPicture);
  stream.Serialize(screenText).Serialize(quakeActive).Serialize(quakeMode);

  // When loading, the size put in here is replaced by the count read from the stream; when
  // storing, it is what gets written.
  int count = static_cast<int>(log.size());
  stream.SerializeCount(count, kTalkRecordMinBytes);
  // The loop below serves both directions, so a load must first make the blank records it will
  // fill. Assigning also drops whatever the log held before.
  if (stream.IsLoading()) log.assign(static_cast<size_t>(count), TalkRecord());
  for (TalkRecord& record : log) stream.Serialize(record);

  // The log's texts vary in length, so this count can be found only after the whole log has been
  // read.
  count = static_cast<int>(layers.size());
  stream.SerializeCount(count, kLayerRecordMinBytes);
  if (stream.IsLoading()) {
    layers.clear();
    layers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) layers.push_back(std::make_unique<TalkCgLayerRecord>());
  }
  for (auto& layer : layers) stream.Serialize(*layer);

  for (TalkSoundRecord& record : sounds) stream.Serialize(record);
}

void CPlayData::Reset() {
  innerScene = flowState = eventId = 0;
  choiceOpen = 0;
  choicePicture.clear();
  choiceCount = choiceResult = 0;
  eventRunning = 0;
  choiceState = eventCategory = eventNumber = 0;
  for (int32_t& v : flowA) v = 0;
  flowB = 0;
  flowC = 0;
  flowD = 0;
  for (int32_t& v : flowE) v = 0;
  flowF = 0;
  for (int32_t& v : flowG) v = 0;
  params.Reset();
}

void CPlayData::CopyFrom(const CPlayData& other) {
  if (&other == this) return;
  innerScene = other.innerScene;
  flowState = other.flowState;
  eventId = other.eventId;
  choiceOpen = other.choiceOpen;
  choicePicture = other.choicePicture;
  choiceCount = other.choiceCount;
  choiceResult = other.choiceResult;
  eventRunning = other.eventRunning;
  choiceState = other.choiceState;
  eventCategory = other.eventCategory;
  eventNumber = other.eventNumber;
  // The bounds 3, 24 and 10 are the array lengths that PlayIntOf also counts on, for numbers
  // 18..20, 24..47 and 49..58. A longer array needs both places changed, and the numbers after it
  // would shift.
  for (int i = 0; i < 3; ++i) flowA[i] = other.flowA[i];
  flowB = other.flowB;
  flowC = other.flowC;
  flowD = other.flowD;
  for (int i = 0; i < 24; ++i) flowE[i] = other.flowE[i];
  flowF = other.flowF;
  for (int i = 0; i < 10; ++i) flowG[i] = other.flowG[i];
  params = other.params;
}

// The stored order differs from the numbering of GetInt: the parameter block comes before the flow
// values here, yet its numbers follow theirs.
void CPlayData::Serialize(CSerialStream& stream) {
  stream.Serialize(innerScene).Serialize(flowState).Serialize(eventId).Serialize(choicePicture);
  stream.Serialize(choiceCount).Serialize(choiceResult).Serialize(choiceOpen).Serialize(eventRunning);
  stream.Serialize(choiceState).Serialize(eventCategory).Serialize(eventNumber);
  stream.Serialize(params);
  SerializeArray(stream, flowA);
  stream.Serialize(flowB).Serialize(flowC).Serialize(flowD);
  SerializeArray(stream, flowE);
  stream.Serialize(flowF);
  SerializeArray(stream, flowG);
}

namespace {
// The play data's own ints: a pointer to the int or byte, none for the table pointer and the string.
struct PlayInt {
  // At most one of the two is set; both null means the number has no int behind it.
  int32_t* value = nullptr;
  uint8_t* byte = nullptr;
};

// Maps a number to its field. The single fields are cases and the three arrays are ranges: 45
// gives flowE[21] and 49 gives flowG[0]. Numbers without an int, such as 0, 5..11 or a negative
// one, give an empty PlayInt.
PlayInt PlayIntOf(CPlayData& data, int n) {
  switch (n) {
    case 1: return {&data.innerScene, nullptr};
    case 2: return {&data.flowState, nullptr};
    case 3: return {&data.eventId, nullptr};
    case 4: return {nullptr, &data.choiceOpen};
    case 12: return {&data.choiceCount, nullptr};
    case 13: return {&data.choiceResult, nullptr};
    case 14: return {nullptr, &data.eventRunning};
    case 15: return {&data.choiceState, nullptr};
    case 16: return {&data.eventCategory, nullptr};
    case 17: return {&data.eventNumber, nullptr};
    case 21: return {nullptr, &data.flowB};
    case 22: return {&data.flowC, nullptr};
    case 23: return {nullptr, &data.flowD};
    case 48: return {nullptr, &data.flowF};
  }
  if (n >= 18 && n <= 20) return {&data.flowA[n - 18], nullptr};
  if (n >= 24 && n <= 47) return {&data.flowE[n - 24], nullptr};
  if (n >= 49 && n <= 58) return {&data.flowG[n - 49], nullptr};
  return {};
}
}  // namespace

// A number of the block is rebased to the block's own numbering: with the block starting at 59,
// 2337 is asked of it as 2278. A number with no field reads 0, which cannot be told from a stored
// 0.
int32_t CPlayData::GetInt(int n) const {
  if (n >= kParamBlockFirstInt) return params.GetInt(n - kParamBlockFirstInt);
  // The lookup is shared with SetInt and so takes a non-const object; the pointer it returns is
  // only read here.
  PlayInt slot = PlayIntOf(const_cast<CPlayData&>(*this), n);
  if (slot.value != nullptr) return *slot.value;
  return slot.byte != nullptr ? *slot.byte : 0;
}

void CPlayData::SetInt(int n, int32_t value) {
  if (n >= kParamBlockFirstInt) {
    params.SetInt(n - kParamBlockFirstInt, value);
    return;
  }
  PlayInt slot = PlayIntOf(*this, n);
  if (slot.value != nullptr) *slot.value = value;
  // A byte field keeps the low eight bits: 256 is stored as 0, and -1 is stored as 255 and reads
  // back as 255. A number with no field is ignored without a log line.
  if (slot.byte != nullptr) *slot.byte = static_cast<uint8_t>(value & 0xFF);
}

// The new records and this save's own fields all start at their reset values.
CSaveData::CSaveData() : m_PlayData(std::make_unique<CPlayData>()), m_ScriptState(std::make_unique<CScriptState>()) {}

// Both records are reset in place rather than replaced, so references to them stay valid.
void CSaveData::Reset() {
  m_PlayData->Reset();
  m_ScriptState->Reset();
  m_Memo.clear();
  m_Year = m_Month = m_Day = m_Hour = m_Minute = m_Second = 0;
  m_ClearTag = 0;
  m_HasGame = 0;
}

void CSaveData::Serialize(CSerialStream& stream) {
  stream.Serialize(*m_PlayData).Serialize(*m_ScriptState).Serialize(m_Memo);
  stream.Serialize(m_Year).Serialize(m_Month).Serialize(m_Day).Serialize(m_Hour).Serialize(m_Minute).Serialize(m_Second);
  stream.Serialize(m_ClearTag).Serialize(m_ClearData).Serialize(m_HasGame);
}

// For callers that do not need the stream afterwards; the other overload leaves it with them, and
// its GetFailure tells why a load failed.
bool CSaveData::Load(const char* path, bool* missing) {
  CRecordStream stream(false);
  return Load(path, stream, missing);
}

bool CSaveData::Load(const char* path, CRecordStream& stream, bool* missing) {
  if (missing != nullptr) *missing = false;
  // The caller's stream may have been made for storing, and Serialize would then write into it
  // instead of reading.
  stream.SetDirection(false);
  if (stream.LoadFromFile(path)) return _LoadFrom(stream, path);
  Reset();
  // A slot never written is simply empty; only a file that is there and fails is news.
  if (stream.WasMissing()) {
    // Set only when no file or folder is there. A damaged or unreadable file also returns false
    // but leaves this false, so a caller can tell an empty slot from a broken one.
    if (missing != nullptr) *missing = true;
    return false;
  }
  DebugPrintf("CSaveData::Load() セーブデータが読み込めないため初期化します。<%s> %s", path,
              DescribeStoredFileState(stream.GetFailure()));
  return false;
}

// Takes bytes that are already unpacked. The result is true even when they are too few or too
// many, zero bytes included; the mismatch is only logged.
bool CSaveData::LoadPayload(const void* data, size_t size) {
  CRecordStream stream(false);
  stream.SetLoadBytes(data, size);
  return _LoadFrom(stream, "memory");
}

bool CSaveData::_LoadFrom(CRecordStream& stream, const char* what) {
  // Loading overwrites every field: one past the end of a file of another size reads 0 and a
  // text longer than the bytes left reads empty, and reading goes on. So no field of this save
  // survives, and no second save need be built to read into.
  Serialize(stream);
  // Fails for fields that ran past the end and also for bytes left over: a file of 1000 bytes of
  // which the fields take 960 is logged as [1000/960]. The load still counts as a success.
  if (!stream.IsWhole()) {
    DebugPrintf("CSaveData::Load() セーブデータの大きさが違います。読めない項目は0になります。<%s>[%u/%ubyte]", what,
                static_cast<unsigned>(stream.GetBuffer().size()), static_cast<unsigned>(stream.GetPosition()));
  }
  return true;
}

bool CSaveData::Save(const char* path) {
  CRecordStream stream(true);
  Serialize(stream);
  // Must come before the write, which would otherwise replace a damaged file that might be
  // recovered. A missing file passes; false means something unreadable still stands at the path,
  // and nothing is written.
  if (!KeepUnreadableFileAside(path, "CSaveData::Save()")) return false;
  return stream.SaveToFile(path);
}

void CSaveData::StampTime() {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The clock is read into locals, so when it fails the save keeps its earlier time whole. The
  // save is marked as holding a game either way.
  if (GetCurrentDateTime(&year, &month, &day, &hour, &minute, &second)) {
    m_Year = year;
    m_Month = month;
    m_Day = day;
    m_Hour = hour;
    m_Minute = minute;
    m_Second = second;
  }
  m_HasGame = 1;
}

bool CSaveData::SaveWithTime(const char* path) {
  // The stamp has to come first, because Save packs the fields as they are at that moment. It
  // stays in memory even if the write then fails.
  StampTime();
  return Save(path);
}

// Hashes the packed fields except the memo and m_HasGame, so editing the memo leaves the stamp as
// it was, while a new save time changes it. This list is separate from Serialize: a field added
// there does not count here until it is added too.
uint32_t CSaveData::GetPairStamp() {
  CRecordStream stream(true);
  stream.Serialize(*m_PlayData).Serialize(*m_ScriptState);
  stream.Serialize(m_Year).Serialize(m_Month).Serialize(m_Day).Serialize(m_Hour).Serialize(m_Minute).Serialize(m_Second);
  stream.Serialize(m_ClearTag).Serialize(m_ClearData);
  uint32_t hash = 2166136261u;  // FNV-1a
  for (uint8_t byte : stream.GetBuffer()) hash = (hash ^ byte) * 16777619u;
  // A hash of 0 becomes 1, so the result is never 0.
  return hash != 0 ? hash : 1;
}

// Writes the save without touching its time, so its GetPairStamp stays the same, unlike after
// SaveWithTime at a later second.
bool CSaveData::Resave(const char* path) {
  m_HasGame = 1;
  return Save(path);
}

void CSaveData::CopyFrom(const CSaveData& other) {
  if (&other == this) return;
  m_PlayData->CopyFrom(*other.m_PlayData);
  m_ScriptState->CopyFrom(*other.m_ScriptState);
  m_Memo = other.m_Memo;
  m_Year = other.m_Year;
  m_Month = other.m_Month;
  m_Day = other.m_Day;
  m_Hour = other.m_Hour;
  m_Minute = other.m_Minute;
  m_Second = other.m_Second;
  m_ClearTag = other.m_ClearTag;
  m_ClearData = other.m_ClearData;
  m_HasGame = other.m_HasGame;
}

namespace {
// Slots count from 1, and slot 7 gives save07. The path is cleared first, so a slot out of range
// leaves it empty as well as returning false. The format must take exactly one int.
bool SlotName(int slot, const char* format, std::string* path) {
  path->clear();
  if (slot < 1 || slot > CSaveData::kSlotCount) {
    DebugPrintf("CSaveData::GetSlotPath() スロット番号が範囲外です。[%d]", slot);
    return false;
  }
  char name[32];
  std::snprintf(name, sizeof name, format, slot);
  *path = name;
  return true;
}
}  // namespace

bool CSaveData::GetSlotPath(int slot, std::string* path) { return SlotName(slot, "save\\save%02d.sav", path); }
// Uses the same number and range check as the save's path, so a slot's picture lies beside its
// save under the same name.
bool CSaveData::GetSlotThumbnailPath(int slot, std::string* path) { return SlotName(slot, "save\\save%02d.bmp", path); }
