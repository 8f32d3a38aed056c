// The screen of the 36 save slots over nine sliding pages of four, for saving the running game,
// loading a slot into the main game screen, writing clear data (a fresh game that keeps the
// money and rank points) and loading it. Each slot shows its thumbnail, number, save date,
// calendar, fullness, money, rank and badges, and a memo the player types through the input
// method. The screen also carries the system tab bar.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/effects/ImeInputBox.h"
#include "engine/effects/TextSprite.h"
#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/screens/system/SaveGameLink.h"
#include "game/screens/system/SystemTabBar.h"
#include "game/shell/Scene.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ConfirmDialog.h"
#include "game/shell/ui/FillOverlay.h"
#include "game/shell/ui/ImageButton.h"

struct Matrix4;

class CSaveLoadScene : public CScene {
 public:
  static constexpr int kSlots = CSaveData::kSlotCount;
  static constexpr int kPages = 9;
  static constexpr int kPageButtons = 10;
  enum PageState { kHidden = 0, kSlidingIn = 1, kShown = 2, kSlidingOut = 3 };
  // The overwrite question, and the notice that a write failed.
  static constexpr int kOverwriteDialog = 6;
  static constexpr int kWriteFailedDialog = 9;

  CSaveLoadScene(bool loadMode, bool clearDataMode);
  ~CSaveLoadScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  // The slot's file into its save data; a missing file leaves it empty, an unreadable one empty
  // and marked damaged.
  void ReadSlot(int slot);
  // The running game (or clear data) into the slot's file and thumbnail; false, with the slot,
  // its files and the last slot as they were, when a write fails.
  bool WriteSlot(int slot);
  bool ResaveSlot(int slot);
  void StartMemoEdit(int slot);
  // True when it ended the edit this frame.
  bool UpdateMemoEdit();
  void FinishMemoEdit();
  void SlideToPage(int page);
  void ShowPage(int page);
  void HidePage(int page);

  // Replaces the link to the running game (tests).
  void SetGameLink(std::unique_ptr<ISaveGameLink> link) { m_Link = std::move(link); }

  // What the player sees and can do (tests).
  CSaveData& GetSlot(int slot) { return *m_Slots[static_cast<size_t>(slot)]; }
  bool IsSlotDamaged(int slot) const { return m_Damaged[static_cast<size_t>(slot)]; }
  bool IsThumbnailDamaged(int slot) const { return m_ThumbnailDamaged[static_cast<size_t>(slot)]; }
  // What the slot says of itself over its picture: a damaged save, or a save whose picture
  // cannot be read (or is another save's); null when it has nothing to say.
  const char* GetSlotNote(int slot) const;
  static constexpr char kDamagedSaveNote[] = "壊れたセーブデータです";
  static constexpr char kDamagedThumbnailNote[] = "サムネイルが読めません";
  // Whether the slot button takes the pointer on a shown page, and its drawing opacity.
  bool IsSlotActive(int slot) const;
  int SlotOpacity(int slot) const;
  int GetPageState(int page) const { return m_PageStates[static_cast<size_t>(page)]; }
  int GetPageSlide(int page) const { return m_Slides[static_cast<size_t>(page)].GetValue(); }
  bool IsEditingMemo() const { return m_Editing; }
  int GetEditingSlot() const { return m_EditingSlot; }
  int GetLeavingCount() const { return m_Leaving; }
  // Made with the slot's memo when its page first comes into view (or when asked for).
  CImeInputBox& GetMemoBox(int slot);
  CConfirmDialog& GetDialog() { return m_Dialog; }
  CSystemTabBar& GetTabBar() { return m_TabBar; }
  CButtonBase& GetSlotButton(int slot) { return m_SlotButtons[static_cast<size_t>(slot)]; }
  CButtonBase& GetMemoButton(int slot) { return m_MemoButtons[static_cast<size_t>(slot)]; }
  CButtonBase& GetPageButton(int button) { return m_PageButtons[static_cast<size_t>(button)]; }
  // The year as a slot shows it: the school year, which starts in month 4.
  static int ShownYear(int year, int month) { return month >= 1 && month <= 3 ? year - 1 : year; }
  // The page that shows the last used slot of the settings (out of range: the first page).
  static int FirstPage(int lastSlot);

 private:
  bool _Loads() const { return m_LoadMode; }
  ISaveGameLink& _Link();
  void _UpdateDialog();
  void _UpdateSlots();
  void _ActOnSlot(int slot);
  void _TurnOffSlotButtons();
  void _PlaceMemoBoxes(int page, int x);
  // The memo boxes of a page that comes into view, made on its first showing only.
  void _ShowMemos(int page);
  void _ShowWriteFailed();
  // The slot's picture, carrying the stamp, written whole over its thumbnail file.
  bool _WriteThumbnail(int slot, uint32_t stamp);
  void _DrawSlots();
  void _DrawSlot(int slot, const Matrix4* page);
  void _LoadThumbnail(int slot);
  void _DrawNote(int slot, int slide);

  bool m_LoadMode;
  bool m_ClearDataMode;
  std::array<std::unique_ptr<CSaveData>, kSlots> m_Slots;
  std::array<bool, kSlots> m_Damaged{};
  std::array<bool, kSlots> m_ThumbnailDamaged{};
  CFillOverlay m_Dim;
  CImage m_Heading;
  CImage m_HeaderStrip;
  CSystemTabBar m_TabBar;
  std::array<CFlashImageButton, kPageButtons> m_PageButtons;
  CImage m_PageSheet;
  CImage m_SlotFrame;
  std::array<CImageButton, kSlots> m_SlotButtons;
  CImage m_EmptySlot;
  std::array<CImage, kSlots> m_Thumbnails;
  std::array<std::unique_ptr<CTextSprite>, kSlots> m_Notes;
  std::array<const char*, kSlots> m_NoteTexts{};
  CImage m_LargeDigitSheet, m_SmallDigitSheet, m_UnitSheet, m_RankSheet;
  CCellImage m_LargeDigits, m_SmallDigits, m_Units, m_Ranks;
  CImage m_LastSavedBadge;
  CImage m_CarriedOverBadge;
  CImage m_MemoSheet;
  std::array<CFlashImageButton, kSlots> m_MemoButtons;
  std::array<std::unique_ptr<CImeInputBox>, kSlots> m_MemoBoxes;
  CConfirmDialog m_Dialog;
  int m_Leaving = 0;
  bool m_Editing = false;
  int m_EditingSlot = 0;
  bool m_ComposingLastFrame = false;
  int m_PendingSlot = -1;
  std::array<int, kPages> m_PageStates{};
  std::array<CAccelInterpolator, kPages> m_Slides;
  bool m_BackdropTaken = false;
  std::unique_ptr<ISaveGameLink> m_Link;
};
