/*
 * Runs the hint list as a small state machine driven once per frame. Open loads the pictures,
 * restores the settings and starts a fade and slide; Update advances that animation, feeds input
 * to the buttons and dispatches clicks; when the closing animation ends, Reset releases
 * everything. LoadHintFile fills m_Entries, SetSortMode orders them, _Relist picks what is listed
 * into m_Listed, and SetScrollRow clamps the position and builds the visible pictures. That order
 * matters, because each step works on the result of the one before. Update, Draw and the voice and
 * scroll bar code share m_Row, an index into m_Listed.
 */
#include "game/week/home/HintWindow.h"

#include <algorithm>

#include "engine/effects/TransitionColors.h"
#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/File.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/SystemUtil.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/ReadTextRecord.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/GameHelpers.h"
#include "game/shell/data/SaveData.h"
#include "game/week/events/EventTable.h"
#include "game/week/scene/GameScene.h"

namespace {

// ARGB: black at about half opacity, laid over the scene behind the window.
constexpr D3DCOLOR kDimColour = 0x80000000u;
constexpr const char kVoiceProbe[] = "hint_voice\\cu_0000.ogg";
constexpr const char kChainedVoice[] = "hint_voice\\pa_0036.ogg";
constexpr const char kFollowingVoice[] = "hint_voice\\cu_0038.ogg";
// Offsets from kFirstSettingInt, so the filter, for example, is kept at 35018 + 3 = 35021.
// Renumbering them would misread settings already saved.
enum Setting : int { kTabSetting = 0, kRowSetting = 1, kSortSetting = 2, kFilterSetting = 3 };

constexpr POINT kTabPlaces[CHintWindow::kTabCount] = {{160, 8}, {264, 8}, {368, 8}, {472, 8}, {576, 8}, {680, 8}};
// The index is the option number ClickOption switches on: 0 and 1 are the sort modes, 2 the
// filter, 3 help.
constexpr POINT kOptionPlaces[CHintWindow::kOptionCount] = {{176, 544}, {288, 544}, {400, 544}, {560, 544}};
constexpr POINT kClosePlace = {672, 544};
constexpr POINT kScrollPlaces[2] = {{717, 56}, {717, 480}};
// Visible row r is drawn r steps down: row 3 has its picture at y = 56 + 240 = 296 and its badge,
// button and voice icon at 64 + 240 = 304.
constexpr int kRowStep = 80;
constexpr int kRowPictureX = 176, kRowPictureY = 56;
constexpr int kBadgeX = 504, kRowButtonX = 608, kVoiceIconX = 128, kRowMarkY = 64;

// Events that count as one for the badges.
constexpr int kGroups[][3] = {{440, 50441, 50441}, {511, 10511, 10511}, {445, 446, 447}};

// Returns the three ids of the group holding eventId, or null for an event that stands alone.
// Two-event groups repeat an id to fill the row, so a caller can loop over three ids without a
// length check.
const int* GroupOf(int eventId) {
  for (const int* group : kGroups)
    if (std::find(group, group + 3, eventId) != group + 3) return group;
  return nullptr;
}

// Takes one column of the sheet and uses its five rows, top to bottom, as the button's five
// pictures.
void CreateButton(CFlashImageButton& button, CImage& sheet, int columns, int column, POINT place) {
  button.Create(&sheet, columns, 5, column, 0, column, 1, column, 2, column, 3, column, 4);
  button.SetPosition(place.x, place.y);
}

bool IsPlainClick(CButtonBase& button) { return button.IsTurnedOn(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hint list files

std::vector<HintLine> ReadHintLines(CCsvReader& reader, bool* cut) {
  std::vector<HintLine> lines;
  std::string fields[4];
  if (cut != nullptr) *cut = false;
  while (reader.ReadFields(4, fields)) {
    if (!fields[0].empty()) {
      if (lines.size() >= kMaxHintLines) {
        if (cut != nullptr) *cut = true;
        break;
      }
      HintLine line;
      line.picture = fields[0];
      line.eventId = StringToInt(fields[1].c_str());
      line.sortKey = StringToInt(fields[2].c_str());
      line.voice = fields[3];
      lines.push_back(std::move(line));
    }
    // The same four strings serve every line, so they are emptied here to keep one line's values
    // from carrying over into the next.
    for (std::string& field : fields) field.clear();
  }
  return lines;
}

// The same parsing for text already in memory. Data the reader refuses gives an empty list, and a
// cut at the limit is not reported.
std::vector<HintLine> ParseHintLines(const void* data, uint32_t size) {
  CCsvReader reader;
  if (!reader.LoadMemory(data, size)) return {};
  return ReadHintLines(reader);
}

// ---------------------------------------------------------------------------------------------
// The window

CHintWindow::CHintWindow() {
  CFile probe;
  m_VoicesPresent = probe.Open(kVoiceProbe);
  probe.Close();
}

CHintWindow::~CHintWindow() { _Release(); }

// Needs an owner. An index past the end of the record reads as 0, which is also the default of all
// four settings; _Store likewise ignores such an index.
int CHintWindow::_Setting(int which) {
  CConfigData* config = m_Owner->GetGameMain()->GetConfig();
  const size_t n = static_cast<size_t>(kFirstSettingInt + which);
  return n < config->m_VariantMasks.size() ? config->m_VariantMasks[n] : 0;
}

void CHintWindow::_Store(int which, int value) {
  CConfigData* config = m_Owner->GetGameMain()->GetConfig();
  const size_t n = static_cast<size_t>(kFirstSettingInt + which);
  if (n < config->m_VariantMasks.size()) config->m_VariantMasks[n] = value;
}

// Starts with _Release, which also empties the hint lists, so a tab has to be loaded after this
// call and not before it.
void CHintWindow::_LoadPictures() {
  _Release();
  m_Dim.Create(kDimColour);
  m_Window.LoadFile("obj\\u000_003.bmp", false, false);
  m_Title.LoadFile("obj\\u004_000.bmp", false, false);
  m_TabSheet.LoadFile("obj\\u000_009.bmp", false, false);
  m_OptionSheet.LoadFile("obj\\u000_010.bmp", false, false);
  m_CloseSheet.LoadFile("obj\\h002_001.bmp", false, false);
  m_ScrollSheet.LoadFile("obj\\u000_008.bmp", false, false);
  m_RowSheet.LoadFile("obj\\u000_005.bmp", false, false);
  m_Track.LoadFile("obj\\u000_006.bmp", false, false);
  m_Thumb.LoadFile("obj\\u000_007.bmp", false, false);
  m_BadgeImage.LoadFile("obj\\u000_004.bmp", false, false);
  // Two cells side by side: Draw uses cell 0 for an event neither seen nor read and cell 1 for a
  // seen one.
  m_Badges.Init(&m_BadgeImage, 2, 1);
  m_ReadBadge.LoadFile("obj\\u003_000.bmp", false, false);
  m_VoiceIconImage.LoadFile("obj\\u002_000.bmp", false, false);
  // Four columns for the blink frames and three rows for the idle, pointed and playing states.
  m_VoiceIcons.Init(&m_VoiceIconImage, 4, 3);
  for (int t = 0; t < kTabCount; ++t) CreateButton(m_TabButtons[static_cast<size_t>(t)], m_TabSheet, 6, t, kTabPlaces[t]);
  for (int o = 0; o < kOptionCount; ++o) {
    CFlashImageButton& option = m_OptionButtons[static_cast<size_t>(o)];
    CreateButton(option, m_OptionSheet, 4, o, kOptionPlaces[o]);
    // The two sort buttons are a radio pair, the filter a toggle, help a push button.
    if (o == 2) option.SetCanTurnOff(true);
    if (o == 3) option.SetMomentary(true);
  }
  CreateButton(m_CloseButton, m_CloseSheet, 1, 0, kClosePlace);
  m_CloseButton.SetMomentary(true);
  for (int s = 0; s < 2; ++s) {
    CreateButton(m_ScrollButtons[static_cast<size_t>(s)], m_ScrollSheet, 2, 0, kScrollPlaces[s]);
    m_ScrollButtons[static_cast<size_t>(s)].SetMomentary(true);
  }
  for (int r = 0; r < kVisibleRows; ++r) {
    CreateButton(m_RowButtons[static_cast<size_t>(r)], m_RowSheet, 2, 0, {kRowButtonX, kRowMarkY + kRowStep * r});
    m_RowButtons[static_cast<size_t>(r)].SetMomentary(true);
  }
}

// Frees pictures, buttons, voice and lists but leaves m_State and the row markers alone; Reset
// sets those as well.
void CHintWindow::_Release() {
  _StopVoice();
  m_Dim.Release();
  for (CImage* image : {&m_Window, &m_Title, &m_TabSheet, &m_OptionSheet, &m_CloseSheet, &m_ScrollSheet,
                        &m_RowSheet, &m_Track, &m_Thumb, &m_BadgeImage, &m_ReadBadge, &m_VoiceIconImage})
    image->Release();
  for (CFlashImageButton& button : m_TabButtons) button.Release();
  for (CFlashImageButton& button : m_OptionButtons) button.Release();
  m_CloseButton.Release();
  for (CFlashImageButton& button : m_ScrollButtons) button.Release();
  for (CFlashImageButton& button : m_RowButtons) button.Release();
  for (CImage& picture : m_RowPictures) picture.Release();
  m_Badges.Clear();
  m_VoiceIcons.Clear();
  // m_Listed holds bare pointers into the objects m_Entries owns, so the two are always emptied
  // together.
  m_Listed.clear();
  m_Entries.clear();
}

void CHintWindow::Reset() {
  _Release();
  m_State = kClosed;
  m_Dragging = false;
  m_PointedRow = m_PlayingRow = -1;
}

// Does nothing while the window is opening or open, but may interrupt a closing animation, in
// which case everything is loaded afresh. All four settings are read into locals first, because
// the calls further down overwrite some of them.
void CHintWindow::Open() {
  if (m_Owner == nullptr || IsOpen()) return;
  _LoadPictures();
  m_State = kOpening;
  m_Fade.Set(0, 255, kAnimationFrames);
  m_Slide.Set(-30, 0, -kAnimationFrames);
  m_Dragging = false;

  // The settings come from cfg.sav: a value outside its range reads as the default, so a bad
  // tab never names a file beyond the six.
  int tab = _Setting(kTabSetting);
  if (tab < 0 || tab >= kTabCount) tab = 0;
  const int row = std::max(_Setting(kRowSetting), 0);
  int sort = _Setting(kSortSetting);
  if (sort != 0 && sort != 1) sort = 0;
  const bool filter = _Setting(kFilterSetting) != 0;

  // Loads the tab without storing, still using the previous sort mode and filter; the next steps
  // put the restored ones in place.
  SelectTab(tab, false);
  SetSortMode(sort, true);
  m_Filter = filter;
  _Store(kFilterSetting, filter ? 1 : 0);
  _Relist();
  SetScrollRow(m_Row, true);
  if (filter)
    m_OptionButtons[2].TurnOn();
  else
    m_OptionButtons[2].TurnOff();
  // The sorting and filtering steps above moved the list to the top and stored row 0, so the saved
  // row is applied only now and written back below.
  SetScrollRow(row, false);
  _Store(kTabSetting, tab);
  _Store(kRowSetting, row);
  _Store(kSortSetting, sort);
  _Store(kFilterSetting, filter ? 1 : 0);
}

// Only starts the fade and the downward slide. Entries and pictures stay alive until Update sees
// the animation end and calls Reset, so an entry pointer held by the caller is still valid after
// this returns.
void CHintWindow::Close() {
  if (!IsOpen()) return;
  m_State = kClosing;
  m_Fade.Set(255, 0, kAnimationFrames);
  m_Slide.Set(0, 30, -kAnimationFrames);
}

// The old list is dropped before the file is opened, so a failed load leaves an empty tab. The
// seen and read flags are worked out here once and stay as they are until the tab is loaded again.
// Without an owner every entry counts as neither seen nor read.
bool CHintWindow::LoadHintFile(const std::string& path) {
  m_Listed.clear();
  m_Entries.clear();
  CCsvReader reader;
  if (!reader.LoadFile(path.c_str())) return false;
  CGameMain* game = m_Owner != nullptr ? m_Owner->GetGameMain() : nullptr;
  const CPlayData* data = m_Owner != nullptr ? m_Owner->GetPlayData() : nullptr;
  IReadTextRecord* record = game != nullptr ? game->GetReadTextRecord() : nullptr;
  auto seen = [&](int id) { return data != nullptr && data->IsEventSeen(id); };
  // The read record is looked up by script path, so the event must first be found by id; an
  // unknown id counts as unread.
  auto read = [&](int id) {
    if (record == nullptr || m_Owner == nullptr) return false;
    const EventRecord* event = m_Owner->FindEventById(id);
    return event != nullptr && record->HasEntry(event->scriptPath);
  };
  bool cut = false;
  std::vector<HintLine> lines = ReadHintLines(reader, &cut);
  if (cut)
    DebugPrintf("CHintWindow::LoadHintFile() 行が多すぎるため%u行目以降を読みません <%s>",
                static_cast<unsigned>(kMaxHintLines + 1), path.c_str());
  for (HintLine& line : lines) {
    auto entry = std::make_unique<HintEntry>();
    // The position among the kept lines, which lets SetSortMode return to file order later.
    entry->index = static_cast<int32_t>(m_Entries.size());
    entry->eventId = line.eventId;
    entry->sortKey = line.sortKey;
    entry->picturePath = MakePath(line.picture, "obj", "bmp");
    entry->voicePath = MakePath(line.voice, "hint_voice", "ogg");
    // One seen or read member is enough for the whole group: a hint for event 446 shows as seen
    // once 445, 446 or 447 has been seen.
    if (const int* group = GroupOf(line.eventId)) {
      for (int i = 0; i < 3; ++i) {
        entry->seen = entry->seen || seen(group[i]);
        entry->read = entry->read || read(group[i]);
      }
    } else {
      entry->seen = seen(line.eventId);
      entry->read = read(line.eventId);
    }
    m_Entries.push_back(std::move(entry));
  }
  return true;
}

// An out-of-range tab falls back to 0, and tab t reads file t + 1. The new entries arrive in file
// order, so SetSortMode must run again to apply the current mode. The voice is stopped and the row
// markers cleared because their row numbers belonged to the old list.
void CHintWindow::SelectTab(int tab, bool store) {
  if (tab < 0 || tab >= kTabCount) tab = 0;
  m_Tab = tab;
  if (store) _Store(kTabSetting, tab);
  m_Row = 0;
  LoadHintFile("cfg\\hint" + std::to_string(tab + 1) + ".txt");
  for (int t = 0; t < kTabCount; ++t) {
    if (t == tab)
      m_TabButtons[static_cast<size_t>(t)].TurnOn();
    else
      m_TabButtons[static_cast<size_t>(t)].TurnOff();
  }
  _Relist();
  SetScrollRow(0, store);
  SetSortMode(m_SortMode, store);
  _StopVoice();
  m_PointedRow = m_PlayingRow = -1;
}

void CHintWindow::SetSortMode(int mode, bool store) {
  m_SortMode = mode == 1 ? 1 : 0;
  if (m_SortMode == 0)
    std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const auto& a, const auto& b) { return a->index < b->index; });
  else
    std::stable_sort(m_Entries.begin(), m_Entries.end(),
                     [](const auto& a, const auto& b) { return a->sortKey < b->sortKey; });
  m_OptionButtons[0].TurnOff();
  m_OptionButtons[1].TurnOff();
  m_OptionButtons[static_cast<size_t>(m_SortMode)].TurnOn();
  if (store) _Store(kSortSetting, m_SortMode);
  _Relist();
  SetScrollRow(0, store);
}

// Leaves the button's own state alone; Open sets that itself. The scroll row is kept where
// possible, and SetScrollRow pulls it back if the list became shorter.
void CHintWindow::SetFilter(bool on) {
  m_Filter = on;
  _Store(kFilterSetting, on ? 1 : 0);
  _Relist();
  SetScrollRow(m_Row, true);
}

// Has to run after every change to the order, content or filter of the entries. Entries that were
// read but not seen stay listed under the filter. Callers follow it with SetScrollRow, since m_Row
// may now lie past the end.
void CHintWindow::_Relist() {
  m_Listed.clear();
  for (const auto& entry : m_Entries)
    if (!m_Filter || !entry->seen) m_Listed.push_back(entry.get());
}

// k counts from the top of the list, not of the window. Null marks a row beyond the list, which is
// how callers notice unfilled rows.
const HintEntry* CHintWindow::GetListedEntry(int k) const {
  return k >= 0 && k < GetRowCount() ? m_Listed[static_cast<size_t>(k)] : nullptr;
}

// Clamps the row, then rebuilds the visible pictures. With 20 entries the last top row is 14, so a
// request for 17 gives 14; with 4 entries the first step gives -2 and the second 0, which is why
// the lower bound comes last.
void CHintWindow::SetScrollRow(int row, bool store) {
  const int n = GetRowCount();
  row = std::min(row, n - kVisibleRows);
  m_Row = std::max(row, 0);
  if (store && m_Owner != nullptr) _Store(kRowSetting, m_Row);
  for (CImage& picture : m_RowPictures) picture.Release();
  for (int k = m_Row; k < std::min(n, m_Row + kVisibleRows); ++k) {
    HintEntry& entry = *m_Listed[static_cast<size_t>(k)];
    if (!entry.pictureLoaded) {
      entry.picture.LoadFile(entry.picturePath, false, false);
      // Set even when loading fails, so a missing picture is tried once and not at every scroll.
      // Its row simply stays without a picture.
      entry.pictureLoaded = true;
    }
    auto [width, height] = entry.picture.GetSize();
    if (width <= 0 || height <= 0) continue;
    CImage& picture = m_RowPictures[static_cast<size_t>(k - m_Row)];
    picture.Create(width, height, false);
    picture.CopyFrom(&entry.picture, 0, 0, 0, 0, width, height);
  }
}

// Rows moved are in proportion to the track: from row 2, 30 pixels over a 300 pixel track with 20
// rows gives 2 + 30 * 20 / 300 = 4. The product is taken in 64 bits so it can't overflow, and the
// result may lie outside the list; SetScrollRow clamps it.
int CHintWindow::DragRow(int startRow, int dy, int rowCount, int trackHeight) {
  if (trackHeight <= 0) return startRow;
  // dy x n / h, not dy / (h / n): h / n is 0 once the rows outnumber the track's pixels.
  return startRow + static_cast<int>(int64_t{dy} * rowCount / trackHeight);
}

void CHintWindow::_StopVoice() {
  m_Voice.Stop();
  m_Voice.Close();
}

void CHintWindow::_PlayVoice(const std::string& path) {
  // Remembered so that _UpdateVoiceIcons can tell, once playback ends, whether another file
  // follows.
  m_VoiceFile = path;
  m_Voice.Open(path.c_str());
  m_Voice.SetVolumeLevel(m_Owner->GetGameMain()->GetConfig()->m_VoiceVolume * 10);
  m_Voice.SetPanLevel(0);
  m_Voice.Play(false, 0);
}

// ---------------------------------------------------------------------------------------------
// The frame

void CHintWindow::ClickTab(int tab) {
  m_Owner->GetGameMain()->PlayDecideSe();
  SelectTab(tab, true);
  SetScrollRow(0);
}

void CHintWindow::ClickOption(int option) {
  CGameMain* game = m_Owner->GetGameMain();
  game->PlayDecideSe();
  switch (option) {
    case 0:
    case 1:
      SetSortMode(option, true);
      break;
    case 2:
      // Handles only switching the filter on; Update notices the button being turned off and
      // clears it there.
      SetFilter(true);
      break;
    case 3:
      _StopVoice();
      game->PushScene(OuterSceneType::kHelp, kFade15);
      break;
    default:
      break;
  }
}

// r is the visible row, so the scroll row is added. The talk scene gets the picture and event
// before the window starts to close; without a talk scene the click only closes it.
void CHintWindow::ClickRow(int r) {
  m_Owner->GetGameMain()->PlayDecideSe();
  const HintEntry* entry = GetListedEntry(m_Row + r);
  if (entry == nullptr) return;
  if (CTalkScene* talk = m_Owner->GetTalkScene()) {
    talk->ShowHintPicture(entry->picturePath, entry->eventId);
    talk->OpenHintPanelNow();
  }
  Close();
}

void CHintWindow::Update() {
  if (m_Owner == nullptr) return;
  CGameMain* game = m_Owner->GetGameMain();
  // The blink frame moves on every 21st update and runs through four frames, a cycle of 84
  // updates.
  if (++m_BlinkCounter > 20) {
    m_BlinkCounter = 0;
    m_BlinkFrame = (m_BlinkFrame + 1) % 4;
  }
  if (m_State == kOpen && game->IsCancelPressed()) {
    game->PlayCancelSe();
    Close();
    return;
  }
  if (IsAnimating()) {
    m_Fade.Next();
    m_Slide.Next();
    if (m_Fade.IsAtEnd() && m_Slide.IsAtEnd()) {
      if (m_State == kOpening) {
        m_State = kOpen;
      } else {
        // Reset has just emptied the lists and released the buttons, so the rest of the frame must
        // not run.
        Reset();
        return;
      }
    }
  }
  const int n = GetRowCount();
  CFlashImageButton& up = m_ScrollButtons[0];
  CFlashImageButton& down = m_ScrollButtons[1];
  // Each scroll button is disabled at its end of the list, and both when everything fits. TurnOff
  // is called only on a disabled button, so one in normal use isn't reset every frame.
  if (m_Row < 1)
    up.Disable();
  else if (up.IsDisabled())
    up.TurnOff();
  if (m_Row >= n - kVisibleRows)
    down.Disable();
  else if (down.IsDisabled())
    down.TurnOff();

  const bool open = m_State == kOpen;
  int x = -1, y = -1;
  bool decide = false;
  if (open) {
    game->GetPointer(&x, &y);
    decide = game->IsDecidePressed();
  }
  // Buttons that may not react are still updated, but with a pointer at -1, -1 and no click, so
  // they don't respond during animations or on rows past the end of the list.
  auto feed = [&](CButtonBase& button, bool gets) {
    if (gets)
      button.Update(x, y, decide);
    else
      button.Update(-1, -1, false);
  };
  for (CFlashImageButton& button : m_TabButtons) feed(button, open);
  for (CFlashImageButton& button : m_OptionButtons) feed(button, open);
  for (CFlashImageButton& button : m_ScrollButtons) feed(button, open);
  feed(m_CloseButton, open);
  for (int r = 0; r < kVisibleRows; ++r) feed(m_RowButtons[static_cast<size_t>(r)], open && m_Row + r < n);

  if (open) {
    const int wheel = game->GetMouse().GetWheel();
    if (wheel < 0) SetScrollRow(m_Row - 1);
    if (wheel > 0) SetScrollRow(m_Row + 1);
  }
  _UpdateVoiceIcons(x, y, decide && open);

  for (CFlashImageButton& button : m_TabButtons) button.Tick();
  for (CFlashImageButton& button : m_OptionButtons) button.Tick();
  for (CFlashImageButton& button : m_ScrollButtons) button.Tick();
  m_CloseButton.Tick();
  for (CFlashImageButton& button : m_RowButtons) button.Tick();

  if (open) _UpdateScrollBar(x, y);

  for (int t = 0; t < kTabCount; ++t) {
    CFlashImageButton& tab = m_TabButtons[static_cast<size_t>(t)];
    if (tab.IsEntered()) game->PlaySelectSe();
    if (IsPlainClick(tab)) {
      ClickTab(t);
      // The click replaced the list, so the row count and button states taken earlier in this
      // frame no longer apply.
      return;
    }
  }
  for (int o = 0; o < kOptionCount; ++o) {
    CFlashImageButton& option = m_OptionButtons[static_cast<size_t>(o)];
    if (option.IsEntered()) game->PlaySelectSe();
    if (IsPlainClick(option)) {
      ClickOption(o);
      return;
    }
  }
  // m_Filter makes this fire once: SetFilter clears it, so a button that stays off doesn't repeat
  // the sound or the relisting.
  if (m_OptionButtons[2].IsTurnedOff() && m_Filter) {
    game->PlayDecideSe();
    SetFilter(false);
  }
  for (int s = 0; s < 2; ++s) {
    CFlashImageButton& scroll = m_ScrollButtons[static_cast<size_t>(s)];
    if (scroll.IsEntered()) game->PlaySelectSe();
    if (IsPlainClick(scroll)) {
      game->PlayDecideSe();
      SetScrollRow(m_Row + (s == 0 ? -1 : 1));
    }
  }
  for (int r = 0; r < kVisibleRows; ++r) {
    CFlashImageButton& row = m_RowButtons[static_cast<size_t>(r)];
    if (row.IsEntered()) game->PlaySelectSe();
    if (IsPlainClick(row)) {
      ClickRow(r);
      return;
    }
  }
  if (m_CloseButton.IsEntered()) game->PlaySelectSe();
  if (IsPlainClick(m_CloseButton)) {
    game->PlayDecideSe();
    Close();
  }
}

// Works in list rows, not visible rows, so the playing mark moves with its entry when the list
// scrolls. Only seen or read entries have an icon. A click on the playing row stops it; a click on
// another row starts that one.
void CHintWindow::_UpdateVoiceIcons(int x, int y, bool decide) {
  if (m_State != kOpen || !m_VoicesPresent) return;
  auto [cellWidth, cellHeight] = m_VoiceIcons.GetCellSize();
  int pointed = -1;
  for (int r = 0; r < kVisibleRows; ++r) {
    const HintEntry* entry = GetListedEntry(m_Row + r);
    if (entry == nullptr || !(entry->seen || entry->read)) continue;
    const int left = kVoiceIconX, top = kRowMarkY + kRowStep * r;
    if (x >= left && x < left + cellWidth && y >= top && y < top + cellHeight) pointed = m_Row + r;
  }
  if (pointed >= 0) {
    if (pointed != m_PointedRow) m_Owner->GetGameMain()->PlaySelectSe();
    m_PointedRow = pointed;
    if (decide) {
      if (pointed == m_PlayingRow) {
        _StopVoice();
      } else {
        _PlayVoice(m_Listed[static_cast<size_t>(pointed)]->voicePath);
        m_PlayingRow = pointed;
      }
    }
  } else {
    m_PointedRow = -1;
  }
  if (!m_Voice.IsPlaying()) {
    // One voice continues in a second file. m_PlayingRow is left as it is, so the row still shows
    // as playing, and m_VoiceFile now names the second file, so the chain ends after it.
    if (m_VoiceFile == kChainedVoice)
      _PlayVoice(kFollowingVoice);
    else
      m_PlayingRow = -1;
  }
}

// The thumb picture is as tall as the whole track, so its height serves as the track length. A
// press above or below the visible part moves by a page of six rows; a press on it starts a drag.
void CHintWindow::_UpdateScrollBar(int x, int y) {
  const int n = GetRowCount();
  if (n <= kVisibleRows) {
    m_Dragging = false;
    return;
  }
  auto [w, h] = m_Thumb.GetSize();
  if (h <= 0) return;
  // The same proportions as in Draw, so that the area that reacts matches the thumb on screen: a
  // 360 pixel track with 24 entries at row 4 gives length 90 and top 60.
  const int length = h * kVisibleRows / n;
  const int top = h * m_Row / n;
  CMouse& mouse = m_Owner->GetGameMain()->GetMouse();
  if (mouse.IsLeftPressed() && x >= kTrackX && x < kTrackX + w && y >= kTrackY && y < kTrackY + h) {
    if (y < kTrackY + top) {
      SetScrollRow(m_Row - kVisibleRows);
    } else if (y > kTrackY + top + length) {
      SetScrollRow(m_Row + kVisibleRows);
    } else {
      m_Dragging = true;
      m_DragX = x;
      m_DragY = y;
      m_DragRow = m_Row;
    }
    return;
  }
  if (!m_Dragging) return;
  if (!mouse.IsLeftDown() || mouse.IsLeftReleased()) {
    m_Dragging = false;
    return;
  }
  // Measured from where the drag began, not from the last frame, so rounding doesn't add up. The
  // pointer may leave the track while the button is held.
  const int row = DragRow(m_DragRow, y - m_DragY, n, h);
  if (row != m_Row) SetScrollRow(row);
}

void CHintWindow::Draw() {
  if (m_Owner == nullptr || m_State == kClosed) return;
  const bool moving = IsAnimating();
  // During an animation the fade value becomes the alpha byte over white: 128 gives 0x80FFFFFF.
  // The dim overlay takes this colour too but not the slide, so it fades in place.
  const D3DCOLOR colour = moving ? static_cast<D3DCOLOR>(m_Fade.GetValue()) << 24 | 0xFFFFFFu : kOpaqueWhite;
  const int dy = moving ? m_Slide.GetValue() : 0;
  Matrix4 shift;
  MatrixTranslation(shift, 0.0f, static_cast<float>(dy), 0.0f);

  m_Dim.Draw(colour);
  m_Window.Draw(152, dy, colour);
  m_Title.Draw(0, dy, colour);
  for (CFlashImageButton& button : m_TabButtons) button.DrawTransformed(colour, shift);
  for (CFlashImageButton& button : m_OptionButtons) button.DrawTransformed(colour, shift);
  for (CFlashImageButton& button : m_ScrollButtons) button.DrawTransformed(colour, shift);
  m_CloseButton.DrawTransformed(colour, shift);

  const int n = GetRowCount();
  m_Track.Draw(720, 96 + dy, colour);
  auto [w, h] = m_Thumb.GetSize();
  if (n > kVisibleRows && h > 0) {
    // At least one pixel, so the thumb doesn't vanish on a very long list. Source and target have
    // the same size, so the picture is cut to length and not squeezed.
    const int length = std::max(h * kVisibleRows / n, 1);
    const int top = h * m_Row / n;
    m_Thumb.DrawStretch(RECT{kTrackX, kTrackY + top + dy, kTrackX + w, kTrackY + top + length + dy},
                        RECT{0, 0, w, length}, colour);
  } else {
    m_Thumb.Draw(kTrackX, kTrackY + dy, colour);
  }

  for (int r = 0; r < kVisibleRows; ++r)
    m_RowPictures[static_cast<size_t>(r)].Draw(kRowPictureX, kRowPictureY + kRowStep * r + dy, colour);
  for (int r = 0; r < kVisibleRows; ++r) {
    const HintEntry* entry = GetListedEntry(m_Row + r);
    if (entry == nullptr) break;
    const int y = kRowMarkY + kRowStep * r + dy;
    // Seen takes precedence over read, so an event that is both shows the seen badge.
    if (entry->seen)
      m_Badges.DrawCell(1, 0, kBadgeX, y, colour);
    else if (entry->read)
      m_ReadBadge.Draw(kBadgeX, y, colour);
    else
      m_Badges.DrawCell(0, 0, kBadgeX, y, colour);
  }
  for (int r = 0; r < kVisibleRows && m_Row + r < n; ++r)
    m_RowButtons[static_cast<size_t>(r)].DrawTransformed(colour, shift);
  if (!m_VoicesPresent) return;
  for (int r = 0; r < kVisibleRows; ++r) {
    const HintEntry* entry = GetListedEntry(m_Row + r);
    if (entry == nullptr || !(entry->seen || entry->read)) continue;
    const int k = m_Row + r;
    // Playing takes precedence over pointed, so the row being played keeps its mark under the
    // pointer.
    const int state = k == m_PlayingRow ? 2 : k == m_PointedRow ? 1 : 0;
    m_VoiceIcons.DrawCell(m_BlinkFrame, state, kVoiceIconX, kRowMarkY + kRowStep * r + dy, colour);
  }
}

// Recreates the overlay, the buttons and, through SetScrollRow, the row pictures copied from the
// entries. A closed window has nothing loaded and is skipped.
void CHintWindow::RestoreDevice() {
  if (m_Owner == nullptr || m_State == kClosed) return;
  m_Dim.Release();
  m_Dim.Create(kDimColour);
  for (CFlashImageButton& button : m_TabButtons) button.Restore();
  for (CFlashImageButton& button : m_OptionButtons) button.Restore();
  for (CFlashImageButton& button : m_ScrollButtons) button.Restore();
  m_CloseButton.Restore();
  for (CFlashImageButton& button : m_RowButtons) button.Restore();
  SetScrollRow(m_Row, true);
}
