#include "tools/sample-data/lib/SampleSaves.h"

#include "game/shell/data/PlayDataKeys.h"
#include "game/shell/data/SaveData.h"
#include "tools/sample-data/lib/SampleSystem.h"

namespace sampledata {

namespace {

// The numbered ints of the two points that differ from a new game's: the scenes and the flow,
// the event played last, the letter's topic and counters, the calendar, the heroine's mood,
// stamina and fullness, the hub's counts, money and work, and the months without a happening.
// Numbers without a name are story and once-only flags the events set.
const PlayPoint kSecondWeekAtTheHub = {
    {{pd::kInnerScene, 16}, {pd::kFlowState, 80}, {pd::kEventId, 502}, {pd::kEventCategory, 5},
     {pd::kLetterOutcome + 1, 1}, {pd::kLetterTopic, 4}, {pd::kFullness, 10}, {pd::kLetterCounter2, 1},
     {pd::kPovertyHelped, 1}, {pd::kYear, 1}, {pd::kMonth, 4}, {pd::kWeek, 2}, {173, 1}, {174, 1}, {185, -1},
     {191, 1}, {481, 1}, {pd::kMood, 48}, {pd::kStamina, 10}, {pd::kWorkCounts + 4, 1}, {pd::kMoney, 120},
     {pd::kFoodSent, 10}, {pd::kActionPoints, 42}, {pd::kWorkAmount, 8}, {pd::kPendingPoints, 8},
     {pd::kMonthsWithoutHappening, 1}},
    {10, 1, 2, 106, 60000, 300, 400, 6000, 2200, 2300, 2312, 401, 502},
    {{0, 0, 10}, {0, 1, 2}, {1, 4, 106}, {60, 0, 60000}, {3, 0, 300}, {4, 0, 401}, {6, 0, 6000}, {22, 0, 2200},
     {23, 1, 2312}, {5, 0, 502}},
    {"obj\\letter\\l000_000.bmp"},
    "scr\\category_005\\sc_005_002.txt",
    "サフィラ",
    "畑の様子を見に行きましょう。",
    {{100, 0, "bg\\bg06mk.bmp", 0}},
    "bgm\\bgm_002.ogg",
};

const PlayPoint kMonthEndAtHome = {
    {{pd::kInnerScene, 17}, {pd::kFlowState, 125}, {pd::kEventId, 2504}, {pd::kEventCategory, 25},
     {pd::kLetterOutcome + 1, 1}, {pd::kLetterTopic, 4}, {pd::kFullness, 10}, {pd::kLetterCounter1, 1},
     {pd::kLetterCounter2, 3}, {pd::kPovertyHelped, 1}, {pd::kYear, 1}, {pd::kMonth, 4}, {pd::kWeek, 4},
     {173, 1}, {174, 1}, {191, 1}, {481, 1}, {pd::kMood, 48}, {pd::kStamina, 10}, {pd::kWorkCounts + 4, 3},
     {pd::kMoney, 120}, {pd::kFoodSent, 10}, {pd::kActionPoints, 36}, {pd::kWorkAmount, 24},
     {pd::kPendingPoints, 24}, {pd::kMonthsWithoutHappening, 1}},
    {10, 1, 2, 106, 60000, 300, 400, 6000, 2200, 2300, 2312, 401, 502, 2201, 2309, 2311, 402, 503, 2310, 2404,
     2504},
    {{0, 0, 10}, {0, 1, 2}, {1, 4, 106}, {60, 0, 60000}, {3, 0, 300}, {4, 0, 402}, {6, 0, 6000}, {22, 0, 2201},
     {23, 1, 2310}, {5, 0, 503}, {24, 4, 2404}, {25, 0, 2504}},
    {"obj\\letter\\l000_000.bmp", "obj\\letter\\l000_010.bmp"},
    "scr\\category_025\\sc_025_004.txt",
    "",
    "夕暮れの村に、家々の明かりがともり始めた。",
    {{100, 4, "", 0}, {101, 2, "", 0x80000000u}},
    "bgm\\bgm_001.ogg",
};

struct SampleSlot {
  int slot;
  const char* memo;
  const PlayPoint* point;  // none: clear data, or no game
  bool clearData;
  const char* thumbnail;   // what the slot's picture says
  int day, hour, minute;   // when it was saved, in March 2024
};

const SampleSlot kSlots[] = {
    {1, "二週目の朝", &kSecondWeekAtTheHub, false, "四月 二週目\n仕事場", 11, 10, 5},
    {2, "クリアデータ", nullptr, true, nullptr, 12, 11, 10},
    {3, "四月の月末、家に帰った", &kMonthEndAtHome, false,
     "四月 月末\n家", 13, 12, 15},
    {4, "", nullptr, false, nullptr, 14, 13, 20},  // written, but holding no game: an empty slot
};

// The money and rank points of the game the clear data was written from: it ended with them.
constexpr int kClearedMoney = 5000, kClearedRankPoints = 2700;

}  // namespace

const PlayPoint& SecondWeekAtTheHub() { return kSecondWeekAtTheHub; }
const PlayPoint& MonthEndAtHome() { return kMonthEndAtHome; }

void StorePlayPoint(const PlayPoint& point, CSaveData* save) {
  save->m_HasGame = 1;
  CPlayData& data = *save->GetPlayData();
  for (const auto& [n, value] : point.ints) data.SetInt(n, value);
  CParamBlock& params = data.GetParams();
  params.m_SeenEvents = point.seenEvents;
  params.m_LastEvents.clear();
  for (const PlayPoint::LastEvent& e : point.lastEvents) params.m_LastEvents.emplace_back(e.category, e.number, e.id);
  for (const std::string& letter : point.readLetters) params.AddReadLetter(letter);

  CScriptState& talk = *save->GetScriptState();
  talk.scriptPath = point.script;
  // The event ended with its window shown and its last line in it, waiting for a click.
  talk.waitEndsOnDecide = 1;
  talk.screenText = 1;
  talk.reportWindowWasShown = 1;
  talk.windowShown = 1;
  talk.message.name = point.speaker;
  talk.message.text = point.line;
  for (const PlayPoint::Layer& layer : point.layers) {
    TalkCgLayerRecord& record = layer.kind == 4   ? talk.RecordBackdropLayer(layer.key, 0)
                                : layer.kind == 2 ? talk.RecordColorLayer(layer.key, layer.colour)
                                                  : talk.RecordImageLayer(layer.key, layer.file);
    record.inUse = record.shown = 1;
  }
  TalkSoundRecord& music = talk.sounds[0];
  music.fileName = point.music;
  music.volume = 80;
  music.looping = 1;
}

void AddSampleSaves(SampleDataWriter& writer) {
  for (const SampleSlot& s : kSlots) {
    CSaveData save;
    if (s.point != nullptr) StorePlayPoint(*s.point, &save);
    if (s.clearData) {
      // As the end screen writes it: a new game that keeps the money and the rank points.
      save.m_HasGame = 1;
      save.m_ClearData = save.m_ClearTag = 1;
      CPlayData& data = *save.GetPlayData();
      data.SetInt(pd::kMoney, data.GetInt(pd::kMoney) + kClearedMoney);
      data.SetInt(pd::kRankPoints, kClearedRankPoints);
    }
    save.m_Memo = s.memo;
    save.m_Year = 2024;
    save.m_Month = 3;
    save.m_Day = s.day;
    save.m_Hour = s.hour;
    save.m_Minute = s.minute;
    std::string path, thumbnail;
    CSaveData::GetSlotPath(s.slot, &path);
    CSaveData::GetSlotThumbnailPath(s.slot, &thumbnail);
    writer.AddPlain(path, PackedRecord([&](CSerialStream& stream) { save.Serialize(stream); }));
    if (s.clearData) writer.AddPlain(thumbnail, ClearDataThumbnail());
    if (s.thumbnail != nullptr) {
      const uint32_t shade = 0x405060 + 0x101010 * static_cast<uint32_t>(s.slot);
      writer.AddPlain(thumbnail, TextPlate(s.thumbnail, 200, 150, shade, 24));
    }
  }
}

}  // namespace sampledata
