// The hint window, an overlay of the main game screen that lists hints: small pictures, each
// standing for one story event, on six tabs read from cfg\hint1.txt to cfg\hint6.txt. Six rows
// show at a time, with a scroll bar, the mouse wheel and two scroll buttons; each row shows
// whether its event was seen or its script read, and for those a voice icon plays a short voice
// from hint_voice\. The list sorts in file order or by a key and can show only the unseen
// events. A row click closes the window and opens the talk scene's hint panel with that row.
// Tab, row, sort mode and filter live in the settings record (ints 35018..35021 of its variant
// masks), so they last between openings and runs.
//
// The main game screen owns one for its whole life, updates and draws it while it is open or
// animating, and connects the talk scene's hint button to Open:
//
//   m_HintWindow.SetOwner(this);
//   m_Talk->SetHintWindowOpener([this] { m_HintWindow.Open(); });
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "engine/sound/SoundFade.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/FillOverlay.h"
#include "game/shell/ui/ImageButton.h"

class CCsvReader;
class IMainGameScreen;

// One kept line of a hint list file: picture base name under obj\, event id, sort key and voice
// base name under hint_voice\.
struct HintLine {
  std::string picture;
  int32_t eventId = 0;
  int32_t sortKey = 0;
  std::string voice;
};

// The most lines a tab keeps: far more rows than any story has events to hint at.
constexpr size_t kMaxHintLines = 1000;
// The kept lines of a hint list file's text (a line whose first field is empty is skipped), at
// most kMaxHintLines; *cut (when asked for) says whether more followed, which are not read.
std::vector<HintLine> ReadHintLines(CCsvReader& reader, bool* cut = nullptr);
std::vector<HintLine> ParseHintLines(const void* data, uint32_t size);

struct HintEntry {
  int32_t index = 0;
  // Loaded when its row first shows: a long tab opens without decoding every picture.
  CImage picture;
  bool pictureLoaded = false;
  std::string picturePath;
  int32_t eventId = 0;
  bool seen = false;
  bool read = false;
  int32_t sortKey = 0;
  std::string voicePath;
};

class CHintWindow {
 public:
  enum State : int { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  static constexpr int kTabCount = 6;
  static constexpr int kOptionCount = 4;
  static constexpr int kVisibleRows = 6;
  static constexpr int kFirstSettingInt = 35018;  // tab, scroll row, sort mode, filter
  static constexpr int kAnimationFrames = 15;
  static constexpr int kTrackX = 728;
  static constexpr int kTrackY = 104;

  CHintWindow();
  virtual ~CHintWindow();
  CHintWindow(const CHintWindow&) = delete;
  CHintWindow& operator=(const CHintWindow&) = delete;

  void SetOwner(IMainGameScreen* owner) { m_Owner = owner; }

  void Open();
  void Close();
  // Everything released, closed.
  void Reset();
  void RestoreDevice();
  bool IsOpen() const { return m_State == kOpening || m_State == kOpen; }
  bool IsAnimating() const { return m_State == kOpening || m_State == kClosing; }
  void Update();
  void Draw();

  void SelectTab(int tab, bool store);
  void SetSortMode(int mode, bool store);
  void SetFilter(bool on);
  void SetScrollRow(int row, bool store = true);
  bool LoadHintFile(const std::string& path);

  int GetState() const { return m_State; }
  int GetTab() const { return m_Tab; }
  int GetScrollRow() const { return m_Row; }
  int GetSortMode() const { return m_SortMode; }
  bool IsFilterOn() const { return m_Filter; }
  bool HasVoices() const { return m_VoicesPresent; }
  // The listed entries (all, or the unseen while the filter is on), in the sorted order.
  int GetRowCount() const { return static_cast<int>(m_Listed.size()); }
  const HintEntry* GetListedEntry(int k) const;
  int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
  CImage& GetRowPicture(int r) { return m_RowPictures[static_cast<size_t>(r)]; }
  CFlashImageButton& GetScrollButton(int i) { return m_ScrollButtons[static_cast<size_t>(i)]; }
  CFlashImageButton& GetRowButton(int r) { return m_RowButtons[static_cast<size_t>(r)]; }
  CFlashImageButton& GetTabButton(int t) { return m_TabButtons[static_cast<size_t>(t)]; }
  CFlashImageButton& GetOptionButton(int o) { return m_OptionButtons[static_cast<size_t>(o)]; }

  // What the buttons do, as the frame's input steps call it.
  void ClickTab(int tab);
  void ClickOption(int option);
  void ClickRow(int r);
  // The row a scroll-bar drag reaches: the start row moved by dy pointer pixels over a thumb
  // track of h pixels for n rows.
  static int DragRow(int startRow, int dy, int rowCount, int trackHeight);

 private:
  void _LoadPictures();
  void _Release();
  void _Store(int which, int value);
  int _Setting(int which);
  void _Relist();
  void _StopVoice();
  void _PlayVoice(const std::string& path);
  void _UpdateVoiceIcons(int x, int y, bool decide);
  void _UpdateScrollBar(int x, int y);

  IMainGameScreen* m_Owner = nullptr;
  CFillOverlay m_Dim;
  CImage m_Window;
  CImage m_Title;
  int32_t m_State = kClosed;
  CLinearInterpolator m_Fade;
  CAccelInterpolator m_Slide;
  CImage m_TabSheet, m_OptionSheet, m_CloseSheet, m_ScrollSheet, m_RowSheet;
  std::array<CFlashImageButton, kTabCount> m_TabButtons;
  std::array<CFlashImageButton, kOptionCount> m_OptionButtons;
  CFlashImageButton m_CloseButton;
  std::array<CFlashImageButton, 2> m_ScrollButtons;
  std::array<CFlashImageButton, kVisibleRows> m_RowButtons;
  std::array<CImage, kVisibleRows> m_RowPictures;
  CImage m_Track;
  CImage m_Thumb;
  CImage m_BadgeImage;
  CCellImage m_Badges;
  CImage m_ReadBadge;
  bool m_VoicesPresent = false;
  CImage m_VoiceIconImage;
  CCellImage m_VoiceIcons;
  int32_t m_BlinkCounter = 0;
  int32_t m_BlinkFrame = 0;
  int32_t m_PointedRow = -1;
  int32_t m_PlayingRow = -1;
  CSoundFade m_Voice;
  std::string m_VoiceFile;
  bool m_Dragging = false;
  int32_t m_DragX = 0, m_DragY = 0, m_DragRow = 0;
  int32_t m_Tab = 0;
  int32_t m_Row = 0;
  bool m_Filter = false;
  int32_t m_SortMode = 0;
  std::vector<std::unique_ptr<HintEntry>> m_Entries;
  // Sorted, then filtered: what the rows show.
  std::vector<HintEntry*> m_Listed;
};
