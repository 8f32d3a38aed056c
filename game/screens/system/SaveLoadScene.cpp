/*
 * Keeps one save object in memory per slot, fills them from the slot files in Start, and turns
 * pointer and key input into page slides, memo edits, loads and writes. Update serves an open
 * dialog first, then the tab and page buttons, a running memo edit and the slots; once m_Leaving
 * is set it moves only the backdrop. A write or memo resave that fails reads the slot back from
 * its file, so memory follows the disk. Drawing works from the same slots, page states and slides,
 * and reads thumbnails when first needed. Start must run before Update and Draw, since it loads
 * the sheets and shows a page.
 */
#include "game/screens/system/SaveLoadScene.h"
#include "game/shell/data/PlayDataKeys.h"

#include <algorithm>
#include <span>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/PlainFile.h"
#include "engine/scene/SceneManager.h"
#include "game/screens/system/DigitPlaces.h"
#include "game/shell/GameMain.h"
#include "platform/kernel/File.h"

namespace {

constexpr int kKeyEnter = 0x0D;
constexpr int kKeyEscape = 0x1B;

// Seven digits, to match the seven places of kSlotMoneyPlaces; a higher limit would need more
// places on the slot.
constexpr int kMoneyLimit = 9999999;
constexpr int kResetMoney = 160;  // what a reset game starts with

constexpr const char kClearDataThumbnail[] = "obj\\c001_000.bmp";

// Places of a slot's parts by quarter: 0 top left, 1 bottom left, 2 top right, 3 bottom right.
constexpr POINT kSlotButton[4] = {{11, 88}, {11, 340}, {416, 88}, {416, 340}};
constexpr POINT kThumbnail[4] = {{20, 122}, {20, 374}, {425, 122}, {425, 374}};
constexpr POINT kMemoButton[4] = {{307, 277}, {307, 530}, {712, 277}, {712, 530}};
constexpr POINT kMemoBox[4] = {{20, 303}, {20, 555}, {425, 303}, {425, 555}};
constexpr POINT kSlotNumber[4][2] = {
    {{132, 96}, {149, 98}}, {{132, 349}, {149, 351}}, {{537, 96}, {555, 98}}, {{537, 350}, {555, 352}}};
constexpr POINT kCarriedOver[4] = {{179, 88}, {179, 341}, {584, 88}, {584, 341}};
constexpr POINT kLastSaved[4] = {{313, 106}, {313, 359}, {718, 106}, {718, 359}};
constexpr POINT kRankBadge[4] = {{277, 171}, {277, 424}, {682, 171}, {682, 424}};
constexpr POINT kYearPlaces[4][2] = {
    {{235, 133}, {249, 135}}, {{235, 386}, {249, 388}}, {{640, 133}, {654, 135}}, {{640, 386}, {654, 388}}};
constexpr POINT kMonthPlaces[4][2] = {
    {{287, 134}, {299, 132}}, {{287, 387}, {299, 385}}, {{692, 134}, {704, 132}}, {{692, 387}, {704, 385}}};
constexpr POINT kWeekPlace[4] = {{330, 133}, {330, 386}, {735, 133}, {735, 386}};
constexpr POINT kFullnessPlaces[4][3] = {{{301, 212}, {316, 208}, {331, 211}},
                                         {{301, 465}, {316, 461}, {332, 464}},
                                         {{706, 212}, {721, 208}, {736, 211}},
                                         {{706, 465}, {721, 461}, {736, 464}}};
// Given for the top-left quarter; the others are moved by kQuarterShift.
constexpr POINT kUnits[5] = {{265, 135}, {313, 137}, {345, 136}, {346, 212}, {344, 255}};
constexpr POINT kSlotMoneyPlaces[7] = {{246, 252}, {260, 249}, {274, 247}, {288, 251},
                                   {302, 247}, {316, 251}, {330, 248}};
constexpr POINT kQuarterShift[4] = {{0, 0}, {0, 253}, {405, 0}, {405, 253}};
// The save date: two places each for the year, month, day, hour and minute.
constexpr POINT kDatePlaces[4][10] = {
    {{19, 277}, {36, 279}, {75, 280}, {91, 278}, {131, 278}, {148, 280}, {185, 280}, {202, 278}, {243, 277}, {260, 280}},
    {{19, 530}, {36, 532}, {75, 533}, {92, 531}, {131, 530}, {148, 532}, {184, 533}, {201, 531}, {243, 531}, {260, 533}},
    {{424, 277}, {441, 279}, {480, 280}, {497, 278}, {536, 277}, {553, 279}, {589, 280}, {606, 278}, {648, 278}, {665, 280}},
    {{424, 530}, {441, 532}, {480, 533}, {497, 531}, {536, 530}, {553, 532}, {589, 533}, {606, 531}, {648, 531}, {665, 533}},
};

// Moves a point of the top-left quarter to the same spot in another: the first unit at 265, 135
// lands at 670, 388 in quarter 3.
POINT Shifted(POINT p, int quarter) { return {p.x + kQuarterShift[quarter].x, p.y + kQuarterShift[quarter].y}; }

// Slots count from 0 in this class and from 1 in the file names, so slot 0 asks for the path of
// number 1.
std::string SlotPath(int slot) {
  std::string path;
  CSaveData::GetSlotPath(slot + 1, &path);
  return path;
}

std::string ThumbnailPath(int slot) {
  std::string path;
  CSaveData::GetSlotThumbnailPath(slot + 1, &path);
  return path;
}

// A thumbnail names the save it pictures in its BMP file header's two reserved words, which
// every reader skips; 0 there (a picture written before saves carried stamps) names none.
constexpr size_t kBmpFileHeaderBytes = 14;
// The reserved words take bytes 6 to 9 of the header, after the two-byte BM mark and the four-byte
// file size.
constexpr size_t kStampOffset = 6;
// The picture is taken into a file named as the file layer names its temporaries, so one a
// kill left behind is cleared at the next start.
constexpr char kScratchSuffix[] = ".pictur.tmp";

// False when the file is missing or cannot be read whole.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  bytes->clear();
  CPlainFile file;
  if (file.Open(path.c_str()) != 1) return false;
  const int64_t size = file.GetSize();
  // The size is checked before the resize, so a file too large for one buffer fails here instead
  // of being allocated and cut short.
  if (!FitsOneBuffer(size, "CSaveLoadScene::WriteSlot()", path.c_str())) return false;
  bytes->resize(static_cast<size_t>(size));
  // An empty file counts as read and gives empty bytes, so callers that need a header must check
  // the length themselves.
  return size == 0 || file.Read(bytes->data(), 1, static_cast<unsigned int>(size)) == static_cast<unsigned int>(size);
}

// The stamp the thumbnail carries; 0 when none (or no readable header).
uint32_t ThumbnailStamp(const std::string& path) {
  CPlainFile file;
  uint8_t header[kBmpFileHeaderBytes] = {};
  if (file.Open(path.c_str()) != 1 || file.Read(header, 1, sizeof header) != sizeof header) return 0;
  // Without the BM mark the bytes at the stamp's offset mean nothing, so the file is taken as
  // carrying no stamp.
  if (header[0] != 'B' || header[1] != 'M') return 0;
  uint32_t stamp = 0;
  // Lowest byte first, the order _WriteThumbnail stores: the bytes 78 56 34 12 give 0x12345678.
  for (size_t i = 0; i < 4; ++i) stamp |= uint32_t{header[kStampOffset + i]} << (8 * i);
  return stamp;
}

// The slot's draws at its opacity, plainly or through its sliding page's matrix.
class SlotPainter {
 public:
  SlotPainter(D3DCOLOR color, const Matrix4* page) : m_Color(color), m_Page(page) {}
  void Image(CImage& image, POINT at) const {
    if (m_Page != nullptr)
      image.DrawWithMatrix(at.x, at.y, *m_Page, m_Color);
    else
      image.Draw(at.x, at.y, m_Color);
  }
  void Cell(const CCellImage& sheet, int column, POINT at) const {
    if (m_Page != nullptr)
      sheet.DrawCellTransformed(column, 0, at.x, at.y, *m_Page, m_Color);
    else
      sheet.DrawCell(column, 0, at.x, at.y, m_Color);
  }
  void Number(const CCellImage& sheet, int value, std::span<const POINT> places) const {
    for (const DigitCell& cell : DigitCells(value, places)) Cell(sheet, cell.digit, cell.at);
  }
  // Both places always, leading zero included.
  void TwoDigits(const CCellImage& sheet, int value, const POINT* places) const {
    // The clamp keeps both columns within the sheet's ten digits: 5 is drawn as 0 and 5, 47 as 4
    // and 7, and 123 as 99.
    value = std::clamp(value, 0, 99);
    Cell(sheet, value / 10, places[0]);
    Cell(sheet, value % 10, places[1]);
  }
  void Button(CButtonBase& button) const {
    if (m_Page != nullptr)
      button.DrawTransformed(m_Color, *m_Page);
    else
      button.Draw(m_Color);
  }

 private:
  D3DCOLOR m_Color;
  // Borrowed, not owned: it points at a local matrix of _DrawSlots, so a painter must not outlive
  // that call. Null means the page stands still.
  const Matrix4* m_Page;
};

}  // namespace

// Every slot gets its save object here, so the rest of the class can dereference m_Slots without a
// null check, even for slots that have no file.
CSaveLoadScene::CSaveLoadScene(bool loadMode, bool clearDataMode) : m_LoadMode(loadMode), m_ClearDataMode(clearDataMode) {
  for (auto& slot : m_Slots) slot = std::make_unique<CSaveData>();
}

CSaveLoadScene::~CSaveLoadScene() {
  // Released only if Start took it; a screen destroyed before it was started leaves the backdrop
  // and m_Game alone.
  if (m_BackdropTaken) m_Game->ReleaseMenuBackdrop();
}

// Four slots to a page: slot 13 opens page 3 and slot 35 page 8, while -1 or 36 opens page 0.
int CSaveLoadScene::FirstPage(int lastSlot) { return lastSlot >= 0 && lastSlot < kSlots ? lastSlot / 4 : 0; }

// Made on first use rather than in the constructor, so a link set through SetGameLink beforehand
// is kept and the default one is not built.
ISaveGameLink& CSaveLoadScene::_Link() {
  if (m_Link == nullptr) m_Link = MakeMainScreenLink(m_Game);
  return *m_Link;
}

void CSaveLoadScene::Start() {
  // The slots are read before ShowPage below, because the memo boxes it makes copy their text from
  // the loaded saves.
  for (int slot = 0; slot < kSlots; ++slot) ReadSlot(slot);
  m_Game->AcquireMenuBackdrop(true, true);
  m_BackdropTaken = true;
  m_Dim.Create(kHalfBlack);
  m_Heading.LoadFile(m_LoadMode ? "obj\\c000_001.bmp" : "obj\\c000_000.bmp", false, false);
  m_HeaderStrip.LoadFile("obj\\c000_003.bmp", false, false);
  m_TabBar.Setup(m_Game, m_LoadMode ? CSystemTabBar::kLoadTab : CSystemTabBar::kSaveTab, m_ClearDataMode);

  m_PageSheet.LoadFile("obj\\c000_004.bmp", false, false);
  for (int j = 0; j < kPageButtons; ++j) {
    CFlashImageButton& button = m_PageButtons[static_cast<size_t>(j)];
    button.Create(&m_PageSheet, 10, 5, j, 0, j, 1, j, 2, j, 3, j, 4);
    // Two rows of five buttons, 72 pixels apart: button 7 sits in the third column of the second
    // row, at 568, 40.
    button.SetPosition(424 + 72 * (j % 5), j < 5 ? 12 : 40);
    button.SetCanTurnOff(false);
  }
  m_SlotFrame.LoadFile("obj\\c000_005.bmp", false, false);
  m_MemoSheet.LoadFile("obj\\c000_013.bmp", false, false);
  for (int slot = 0; slot < kSlots; ++slot) {
    const int q = slot % 4;
    CImageButton& button = m_SlotButtons[static_cast<size_t>(slot)];
    button.Create(&m_SlotFrame, 1, 3, 0, 0, 0, 1, 0, 2, 0, 2, 0, 2);
    button.SetPosition(kSlotButton[q].x, kSlotButton[q].y);
    button.SetCanTurnOff(false);
    const RECT hit = button.GetHitRect();
    // The area that takes the pointer is drawn in by 10 pixels on each side, so the rim of the
    // frame does not react.
    button.SetHitRect(hit.left + 10, hit.top + 10, hit.right - 10, hit.bottom - 10);
    CFlashImageButton& memo = m_MemoButtons[static_cast<size_t>(slot)];
    memo.Create(&m_MemoSheet, 1, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4);
    memo.SetPosition(kMemoButton[q].x, kMemoButton[q].y);
    memo.SetCanTurnOff(false);
  }
  m_LargeDigitSheet.LoadFile("obj\\c000_006.bmp", false, false);
  m_EmptySlot.LoadFile("obj\\c000_008.bmp", false, false);
  m_SmallDigitSheet.LoadFile("obj\\c000_009.bmp", false, false);
  m_UnitSheet.LoadFile("obj\\c000_010.bmp", false, false);
  m_RankSheet.LoadFile("obj\\c000_011.bmp", false, false);
  m_LastSavedBadge.LoadFile("obj\\c000_012.bmp", false, false);
  m_CarriedOverBadge.LoadFile("obj\\c001_001.bmp", false, false);
  m_LargeDigits.Init(&m_LargeDigitSheet, 10, 1);
  m_SmallDigits.Init(&m_SmallDigitSheet, 10, 1);
  m_Units.Init(&m_UnitSheet, 5, 1);
  m_Ranks.Init(&m_RankSheet, 6, 1);

  // The settings file is outside data: a last slot it cannot hold opens the first page.
  const int last = m_Game->GetConfig()->m_LastSlot;
  if (last < 0 || last >= kSlots) DebugPrintf("CSaveLoadScene::Start() 最後に使ったスロットが範囲外です <%d>", last);
  // ShowPage puts the page up at once, without a slide, and leaves the other pages hidden.
  ShowPage(FirstPage(last));
}

void CSaveLoadScene::ReadSlot(int slot) {
  CSaveData& save = *m_Slots[static_cast<size_t>(slot)];
  // Opened once: a file that loads overwrites every field, and only a failed load asks whether
  // the file is there at all (an empty slot) or is damaged (logged by the load).
  bool missing = false;
  // Both marks are cleared before the load, since a successful load returns early and would
  // otherwise keep the marks of an earlier failure.
  m_Damaged[static_cast<size_t>(slot)] = false;
  // Its picture is read again with it, at the next draw.
  m_Thumbnails[static_cast<size_t>(slot)].Release();
  m_ThumbnailDamaged[static_cast<size_t>(slot)] = false;
  if (save.Load(SlotPath(slot).c_str(), &missing)) return;
  save.m_ClearData = 0;  // the load reset everything else
  // A load that failed on a file that is there means damage; a missing file is just an empty slot.
  m_Damaged[static_cast<size_t>(slot)] = !missing;
}

// When saving, every slot can be chosen, empty and damaged ones included. When loading, the slot
// needs a readable game, and in clear data mode that game must be clear data as well.
bool CSaveLoadScene::IsSlotActive(int slot) const {
  if (!m_LoadMode) return true;
  const CSaveData& save = *m_Slots[static_cast<size_t>(slot)];
  if (save.m_HasGame == 0 || m_Damaged[static_cast<size_t>(slot)]) return false;
  return !m_ClearDataMode || save.m_ClearData != 0;
}

// Slots that cannot be loaded are drawn at about half opacity, 128 of 255; when saving, all of
// them are fully opaque.
int CSaveLoadScene::SlotOpacity(int slot) const { return m_LoadMode && !IsSlotActive(slot) ? 128 : 255; }

// Runs in a fixed order: store the running game, build the new save apart, write the picture,
// write the save, then read the slot back. The last slot in the settings changes only after all of
// that succeeded. Each failure rereads the slot and opens the notice, so callers need not report
// it themselves.
bool CSaveLoadScene::WriteSlot(int slot) {
  CSaveData& old = *m_Slots[static_cast<size_t>(slot)];
  const std::string path = SlotPath(slot), thumbnail = ThumbnailPath(slot);
  const std::string memo = old.m_Memo;
  // This has to come before the running save is read below; otherwise the slot would get the state
  // of the last time it was stored.
  _Link().StoreRunningGame();
  CSaveData& running = *m_Game->GetSaveData();
  // Built apart from the slot, so a failed write leaves the slot as the file still is.
  CSaveData fresh;
  if (m_ClearDataMode) {
    fresh.Reset();
    fresh.m_HasGame = 1;
    CPlayData& data = *fresh.GetPlayData();
    // Added in 64 bits so that two large amounts cannot overflow before the clamp. A fresh 160
    // plus a running 9999900 makes 10000060, which is stored as 9999999.
    const int64_t money = int64_t{data.GetInt(pd::kMoney)} + running.GetPlayData()->GetInt(pd::kMoney);
    data.SetInt(pd::kMoney, static_cast<int32_t>(std::clamp<int64_t>(money, 0, kMoneyLimit)));
    data.SetInt(pd::kRankPoints, running.GetPlayData()->GetInt(pd::kRankPoints));
  } else {
    fresh.CopyFrom(running);
  }
  // Put back after the reset or copy above, which fills the new save from elsewhere; the memo
  // belongs to the slot and survives an overwrite.
  fresh.m_Memo = memo;
  if (m_ClearDataMode) {
    fresh.m_ClearTag = 1;
    fresh.m_ClearData = 1;
  } else {
    fresh.m_ClearData = 0;
  }
  fresh.StampTime();
  // The picture first, carrying the new save's stamp, and the save last: a kill between them
  // leaves the old save beside a picture that says it is not the old save's, never a new save
  // beside an old picture.
  std::string oldPicture;
  // The old picture is held in memory because the next step replaces its file, and a failed save
  // further down has to put it back.
  const bool hadPicture = ReadWholeFile(thumbnail, &oldPicture);
  // The new save must not be stamped again after this point: the stamp written into the picture is
  // later compared by _LoadThumbnail with the one the saved file gives back.
  if (!_WriteThumbnail(slot, fresh.GetPairStamp())) {
    DebugPrintf("CSaveLoadScene::WriteSlot() サムネイルを書き込めません <%s>", thumbnail.c_str());
    ReadSlot(slot);
    _ShowWriteFailed();
    return false;
  }
  if (!fresh.Save(path.c_str())) {
    DebugPrintf("CSaveLoadScene::WriteSlot() セーブデータを書き込めません <%s>", path.c_str());
    // The old save's own picture back (none, when it had none).
    if (hadPicture)
      CPlainFile::WriteReplacing(thumbnail.c_str(), {{oldPicture.data(), oldPicture.size()}});
    else
      DeleteFileA(thumbnail.c_str());
    // Besides restoring the save in memory, this drops the cached picture, so the next draw reads
    // the thumbnail file put back above.
    ReadSlot(slot);
    _ShowWriteFailed();
    return false;
  }
  ReadSlot(slot);
  // The write reported success, but the slot counts as saved only if the file just read back
  // really holds a game.
  if (m_Slots[static_cast<size_t>(slot)]->m_HasGame == 0) {
    _ShowWriteFailed();
    return false;
  }
  m_Game->GetConfig()->m_LastSlot = slot;
  return true;
}

// The picture goes to a scratch file first, is read back and given its stamp in memory, and only
// then replaces the thumbnail. The thumbnail file is therefore not exposed under its real name
// without its stamp.
bool CSaveLoadScene::_WriteThumbnail(int slot, uint32_t stamp) {
  const std::string thumbnail = ThumbnailPath(slot), scratch = thumbnail + kScratchSuffix;
  bool pictured = false;
  if (m_ClearDataMode) {
    CImage picture;
    pictured = picture.LoadFile(kClearDataThumbnail, false, false) && picture.SaveFile(scratch);
  } else {
    pictured = _Link().SaveThumbnail(scratch);
  }
  std::string bytes;
  const bool read = pictured && ReadWholeFile(scratch, &bytes);
  // Deleted before the checks below, so no way out of this method leaves the scratch file behind,
  // not even a picture that failed halfway.
  DeleteFileA(scratch.c_str());
  // The length and mark are checked before the stamp is put in: bytes 6 to 9 must exist and must
  // be the reserved words of a BMP header.
  if (!read || bytes.size() < kBmpFileHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M') return false;
  for (size_t i = 0; i < 4; ++i) bytes[kStampOffset + i] = static_cast<char>(stamp >> (8 * i));
  return CPlainFile::WriteReplacing(thumbnail.c_str(), {{bytes.data(), bytes.size()}});
}

// Writes the slot's save again after its memo changed. On failure the slot is read back from its
// file and the box takes the memo found there, so the player does not see text that was not kept.
bool CSaveLoadScene::ResaveSlot(int slot) {
  const std::string path = SlotPath(slot);
  if (m_Slots[static_cast<size_t>(slot)]->Resave(path.c_str())) return true;
  DebugPrintf("CSaveLoadScene::ResaveSlot() メモを書き込めません <%s>", path.c_str());
  ReadSlot(slot);
  // A box not made yet takes the memo when it is made.
  if (auto& box = m_MemoBoxes[static_cast<size_t>(slot)]) box->SetText(m_Slots[static_cast<size_t>(slot)]->m_Memo);
  _ShowWriteFailed();
  return false;
}

void CSaveLoadScene::_ShowWriteFailed() {
  // The notice shares the one dialog with the overwrite question, so a slot still waiting for an
  // answer is dropped and a yes to the notice cannot write it.
  m_PendingSlot = -1;
  m_Dialog.SetKind(kWriteFailedDialog);
  m_Dialog.Open();
}

void CSaveLoadScene::_TurnOffSlotButtons() {
  for (CImageButton& button : m_SlotButtons) button.TurnOff();
  for (CFlashImageButton& button : m_MemoButtons) button.TurnOff();
}

void CSaveLoadScene::Update() {
  m_Game->UpdateMenuBackdrop();
  if (m_Leaving != 0) return;
  int x = -1, y = -1;
  m_Game->GetPointer(&x, &y);
  const bool decide = m_Game->IsDecidePressed();
  // While the dialog is closed or still animating it gets a pointer outside the screen and no
  // press, so a click cannot answer it before it has settled.
  if (m_Dialog.IsOpen() && !m_Dialog.IsAnimating())
    m_Dialog.UpdateInput(x, y, decide);
  else
    m_Dialog.UpdateInput(-1, -1, false);
  m_Dialog.Update();
  // An open dialog takes the whole frame: tabs, pages, slots, slides and the cancel key wait until
  // it is gone.
  if (m_Dialog.IsOpen()) {
    _UpdateDialog();
    return;
  }

  const bool busy = m_Game->IsSceneBusy();
  // Worked out before UpdateMemoEdit, so the tab and page buttons still count as blocked in the
  // frame whose click ends an edit. The buttons are updated all the same, with a pointer that hits
  // nothing, so their animation goes on.
  const bool free = !m_Editing && !busy;
  m_TabBar.Update(free ? x : -1, free ? y : -1, free && decide);
  for (CFlashImageButton& button : m_PageButtons) {
    button.Update(free ? x : -1, free ? y : -1, free && decide);
    button.Tick();
  }
  if (UpdateMemoEdit()) return;  // the input that ended it does nothing else
  _UpdateSlots();
  // Asked again because _UpdateSlots may just have started a load; a tab or page press must not
  // begin a second change of scene.
  if (m_Leaving != 0 || m_Game->IsSceneBusy()) return;
  if (m_TabBar.Act()) {
    ++m_Leaving;
    return;
  }
  for (int j = 0; j < kPageButtons; ++j) {
    CFlashImageButton& button = m_PageButtons[static_cast<size_t>(j)];
    if (button.IsEntered()) m_Game->PlaySelectSe();
    if (!button.IsTurnedOn()) continue;
    m_Game->PlayDecideSe();
    // Buttons 0 to 8 choose the nine pages; button 9, the last, leaves the screen.
    if (j == kPageButtons - 1) {
      ++m_Leaving;
      m_Game->PopScene(kFade15);
      return;
    }
    SlideToPage(j);
  }
  // m_Editing is read anew, since _UpdateSlots may have opened a memo in this very frame.
  if (!m_Editing && m_Game->IsCancelPressed()) {
    ++m_Leaving;
    m_Game->PopScene(kFade15);
    m_Game->PlayCancelSe();
  }
}

void CSaveLoadScene::_UpdateDialog() {
  for (int i = 0; i < CConfirmDialog::kButtonCount; ++i)
    if (m_Dialog.IsButtonEntered(i)) m_Game->PlaySelectSe();
  const bool yes = m_Dialog.IsButtonClicked(0);
  // The cancel input counts as the no button. If both answers come in one frame, yes wins, because
  // it is tested first below.
  const bool no = m_Dialog.IsButtonClicked(1) || m_Game->IsCancelPressed();
  if (m_Dialog.GetKind() == kWriteFailedDialog) {
    if (!yes && !no) return;
    if (yes)
      m_Game->PlayDecideSe();
    else
      m_Game->PlayCancelSe();
    m_Dialog.Close();
    _TurnOffSlotButtons();
    return;
  }
  if (yes) {
    m_Game->PlayDecideSe();
    m_Dialog.Close();
    const int slot = m_PendingSlot;
    m_PendingSlot = -1;
    _TurnOffSlotButtons();
    // Comes last on purpose: a failed write opens the failure notice in this same dialog, and a
    // Close or a reset of the buttons after it would undo that. The slot number was copied out
    // before m_PendingSlot was cleared.
    if (slot >= 0 && slot < kSlots) WriteSlot(slot);
  } else if (no) {
    m_Game->PlayCancelSe();
    m_Dialog.Close();
    m_PendingSlot = -1;
    _TurnOffSlotButtons();
  }
}

// Boxes are placed by position and not by the page matrix, so x is the page's slide: 0 at rest,
// 800 for a page about to enter from the right. Boxes not made yet are skipped.
void CSaveLoadScene::_PlaceMemoBoxes(int page, int x) {
  for (int q = 0; q < 4; ++q)
    if (auto& box = m_MemoBoxes[static_cast<size_t>(page * 4 + q)]) box->SetPosition(x + kMemoBox[q].x, kMemoBox[q].y);
}

CImeInputBox& CSaveLoadScene::GetMemoBox(int slot) {
  std::unique_ptr<CImeInputBox>& box = m_MemoBoxes[static_cast<size_t>(slot)];
  if (box == nullptr) {
    box = std::make_unique<CImeInputBox>();
    box->GetTextSprite()->SetCharsPerLine(28);
    box->SetCaretColor(0xFFFFFFFFu);
    // Parked at 800, 600, where HidePage also puts the boxes, until _PlaceMemoBoxes moves it onto
    // its slot.
    box->SetPosition(800, 600);
    box->SetText(m_Slots[static_cast<size_t>(slot)]->m_Memo);
  }
  return *box;
}

void CSaveLoadScene::_ShowMemos(int page) {
  for (int q = 0; q < 4; ++q) GetMemoBox(page * 4 + q);
}

// First updates the buttons of all pages and moves the slides, then acts on what was pressed.
// Keeping the two apart lets every button get its update in a frame, even when a press ends the
// method early.
void CSaveLoadScene::_UpdateSlots() {
  int x = -1, y = -1;
  m_Game->GetPointer(&x, &y);
  const bool decide = m_Game->IsDecidePressed();
  const bool free = !m_Editing && !m_Game->IsSceneBusy();
  for (int page = 0; page < kPages; ++page) {
    const int state = m_PageStates[static_cast<size_t>(page)];
    for (int q = 0; q < 4; ++q) {
      const int slot = page * 4 + q;
      CImageButton& button = m_SlotButtons[static_cast<size_t>(slot)];
      CFlashImageButton& memo = m_MemoButtons[static_cast<size_t>(slot)];
      const CSaveData& save = *m_Slots[static_cast<size_t>(slot)];
      bool slotTakes = false, memoTakes = false;
      // A hidden or sliding page takes no input; its buttons still get their update, with the
      // pointer at -1, -1.
      if (state == kShown && free) {
        slotTakes = IsSlotActive(slot);
        // A memo needs a readable game to belong to, even when saving, where the slot button
        // itself also takes an empty slot.
        memoTakes = save.m_HasGame != 0 && !m_Damaged[static_cast<size_t>(slot)] &&
                    (!(m_LoadMode && m_ClearDataMode) || save.m_ClearData != 0);
      }
      button.Update(slotTakes ? x : -1, slotTakes ? y : -1, slotTakes && decide);
      memo.Update(memoTakes ? x : -1, memoTakes ? y : -1, memoTakes && decide);
      button.Tick();
      memo.Tick();
    }
    if (state == kSlidingIn || state == kSlidingOut) {
      CAccelInterpolator& slide = m_Slides[static_cast<size_t>(page)];
      slide.Next();
      _PlaceMemoBoxes(page, slide.GetValue());
      // At the end of its slide a page settles: the one entering becomes the shown page, the one
      // leaving is hidden and its memo boxes are parked.
      if (slide.IsAtEnd()) {
        if (state == kSlidingIn)
          ShowPage(page);
        else
          HidePage(page);
      }
    } else if (state == kShown) {
      _PlaceMemoBoxes(page, 0);
    }
  }
  // Memo buttons are looked at before slot buttons, and the first one pressed ends the method, so
  // a frame starts at most one action and a memo press cannot also load or overwrite its slot.
  for (int slot = 0; slot < kSlots; ++slot) {
    CFlashImageButton& memo = m_MemoButtons[static_cast<size_t>(slot)];
    if (memo.IsEntered()) m_Game->PlaySelectSe();
    if (memo.IsTurnedOn()) {
      m_Game->PlayDecideSe();
      StartMemoEdit(slot);
      return;
    }
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    CImageButton& button = m_SlotButtons[static_cast<size_t>(slot)];
    if (button.IsEntered()) m_Game->PlaySelectSe();
    if (button.IsTurnedOn()) {
      m_Game->PlayDecideSe();
      _ActOnSlot(slot);
      return;
    }
  }
}

void CSaveLoadScene::_ActOnSlot(int slot) {
  CSaveData& save = *m_Slots[static_cast<size_t>(slot)];
  if (m_LoadMode) {
    _Link().StopStorySounds(450);
    // The slot becomes the game's current save data before the change of scene is asked for, so
    // the scene that follows finds the loaded game there.
    m_Game->GetSaveData()->CopyFrom(save);
    m_Game->ChangeScene(OuterSceneType::kResumeGame, kFade30);
    ++m_Leaving;
    m_Game->GetSceneManager()->ClearStackNow();
    return;
  }
  // A damaged slot is overwritten like a full one: the question stands before its file goes.
  const bool full = save.m_HasGame != 0 || m_Damaged[static_cast<size_t>(slot)];
  // A damaged one asks even with the questions turned off: its file is all that is left of it.
  if (m_Damaged[static_cast<size_t>(slot)] || (full && m_Game->GetConfig()->m_Confirm != 0)) {
    m_PendingSlot = slot;
    m_Dialog.SetKind(kOverwriteDialog);
    m_Dialog.Open();
    return;
  }
  // A write made without a question goes straight on to the memo. One confirmed in the dialog does
  // not, because _UpdateDialog just writes the slot.
  if (WriteSlot(slot))
    StartMemoEdit(slot);
  else
    _TurnOffSlotButtons();
}

void CSaveLoadScene::StartMemoEdit(int slot) {
  if (m_Editing) return;
  m_Editing = true;
  m_ComposingLastFrame = false;
  m_EditingSlot = slot;
  // All buttons go off first, then the two of this slot go on, so the slot being edited is the one
  // that stays lit.
  _TurnOffSlotButtons();
  m_SlotButtons[static_cast<size_t>(slot)].TurnOn();
  m_MemoButtons[static_cast<size_t>(slot)].TurnOn();
  GetMemoBox(slot).Open();
}

bool CSaveLoadScene::UpdateMemoEdit() {
  if (!m_Editing) return false;
  CImeInputBox& box = GetMemoBox(m_EditingSlot);
  CKeyboard& keys = m_Game->GetKeyboard();
  CMouse& mouse = m_Game->GetMouse();
  // Enter while a composition runs (or ran last frame) only confirms the composition.
  const bool enter = keys.IsPressed(kKeyEnter) && !box.IsComposing() && !m_ComposingLastFrame;
  if (keys.IsPressed(kKeyEscape) || mouse.IsRightPressed() || mouse.IsLeftPressed() || enter) {
    FinishMemoEdit();
    return true;
  }
  // Taken before the box is updated, so the next frame can tell whether a composition was running
  // in this one.
  m_ComposingLastFrame = box.IsComposing();
  box.Update();
  return false;
}

void CSaveLoadScene::FinishMemoEdit() {
  const int slot = m_EditingSlot;
  m_Editing = false;
  m_ComposingLastFrame = false;
  CImeInputBox& box = GetMemoBox(slot);
  box.Close();
  // The text must be in the slot's save before ResaveSlot, which writes that save; if the write
  // fails, ResaveSlot puts the old memo back in both places.
  m_Slots[static_cast<size_t>(slot)]->m_Memo = box.GetText();
  ResaveSlot(slot);
  _TurnOffSlotButtons();
}

// Starts the change to another page: pages shown or entering go out from 0 to -800, and the chosen
// one comes in from 800 to 0. _UpdateSlots moves both and settles them. Choosing the page that is
// already shown or entering changes no slide.
void CSaveLoadScene::SlideToPage(int page) {
  for (int j = 0; j < kPages; ++j)
    if (j == page)
      m_PageButtons[static_cast<size_t>(j)].TurnOn();
    else
      m_PageButtons[static_cast<size_t>(j)].TurnOff();
  for (int other = 0; other < kPages; ++other) {
    int& state = m_PageStates[static_cast<size_t>(other)];
    if (other == page || (state != kSlidingIn && state != kShown)) continue;
    state = kSlidingOut;
    m_Slides[static_cast<size_t>(other)].Set(0, -800, -20);
  }
  int& state = m_PageStates[static_cast<size_t>(page)];
  if (state == kSlidingIn || state == kShown) return;
  state = kSlidingIn;
  m_Slides[static_cast<size_t>(page)].Set(800, 0, -20);
  _ShowMemos(page);
}

void CSaveLoadScene::ShowPage(int page) {
  for (int j = 0; j < kPages; ++j)
    if (j == page)
      m_PageButtons[static_cast<size_t>(j)].TurnOn();
    else
      m_PageButtons[static_cast<size_t>(j)].TurnOff();
  // Hides pages that are still sliding out too, so exactly one page is left when this returns.
  for (int other = 0; other < kPages; ++other)
    if (other != page) HidePage(other);
  m_PageStates[static_cast<size_t>(page)] = kShown;
  _ShowMemos(page);
  _PlaceMemoBoxes(page, 0);
}

void CSaveLoadScene::HidePage(int page) {
  int& state = m_PageStates[static_cast<size_t>(page)];
  // A page already hidden has its boxes parked, so there is nothing left to move.
  if (state == kHidden) return;
  state = kHidden;
  for (int q = 0; q < 4; ++q)
    if (auto& box = m_MemoBoxes[static_cast<size_t>(page * 4 + q)]) box->SetPosition(800, 600);
}

void CSaveLoadScene::Draw() {
  m_Game->DrawMenuBackdrop();
  m_Dim.Draw();
  m_Heading.Draw(0, 0, 0xFFFFFFFFu);
  m_HeaderStrip.Draw(280, 0, 0xFFFFFFFFu);
  m_TabBar.Draw();
  for (CFlashImageButton& button : m_PageButtons) button.Draw(0xFFFFFFFFu);
  _DrawSlots();
  // Drawn last, so the question or notice lies over the slots and buttons.
  m_Dialog.Draw();
}

void CSaveLoadScene::_DrawSlots() {
  for (int page = 0; page < kPages; ++page) {
    const int state = m_PageStates[static_cast<size_t>(page)];
    if (state == kHidden) continue;
    Matrix4 moved;
    const bool sliding = state != kShown;
    // The matrix carries the images and buttons of a sliding page; a shown page passes null and is
    // drawn without one.
    if (sliding) MatrixTranslation(moved, static_cast<float>(m_Slides[static_cast<size_t>(page)].GetValue()), 0.0f, 0.0f);
    for (int q = 0; q < 4; ++q) _DrawSlot(page * 4 + q, sliding ? &moved : nullptr);
  }
}

void CSaveLoadScene::_DrawSlot(int slot, const Matrix4* page) {
  const size_t s = static_cast<size_t>(slot);
  const int q = slot % 4;
  const CSaveData& save = *m_Slots[s];
  const bool holds = save.m_HasGame != 0 && !m_Damaged[s];
  // The opacity goes into the top byte over plain white: 128 gives 0x80FFFFFF, which fades the
  // parts without tinting them.
  const SlotPainter paint(static_cast<D3DCOLOR>(SlotOpacity(slot)) << 24 | 0xFFFFFFu, page);

  CImage& thumbnail = m_Thumbnails[s];
  // A damaged save still shows its picture: what can be read of the slot is shown.
  if ((holds || m_Damaged[s]) && !thumbnail.IsCreated() && !m_ThumbnailDamaged[s]) _LoadThumbnail(slot);
  paint.Image((holds || m_Damaged[s]) && thumbnail.IsCreated() ? thumbnail : m_EmptySlot, kThumbnail[q]);
  paint.Button(m_SlotButtons[s]);
  paint.Button(m_MemoButtons[s]);
  // Drawn at the position set in _UpdateSlots, so unlike the parts around it, it needs no page
  // matrix.
  if (m_MemoBoxes[s] != nullptr) m_MemoBoxes[s]->Draw();
  paint.TwoDigits(m_LargeDigits, slot + 1, kSlotNumber[q]);
  // Comes after the thumbnail is loaded above, since that load decides whether the slot has a
  // picture note to show.
  _DrawNote(slot, page != nullptr ? m_Slides[static_cast<size_t>(slot / 4)].GetValue() : 0);
  if (!holds) return;

  // The save date has two places for each part, so the year keeps its last two digits: 2024 is
  // drawn as 24.
  const int date[5] = {save.m_Year % 100, save.m_Month, save.m_Day, save.m_Hour, save.m_Minute};
  for (int i = 0; i < 5; ++i) paint.TwoDigits(m_LargeDigits, date[i], &kDatePlaces[q][2 * i]);
  if (slot == m_Game->GetConfig()->m_LastSlot) paint.Image(m_LastSavedBadge, kLastSaved[q]);
  if (save.m_ClearTag != 0) paint.Image(m_CarriedOverBadge, kCarriedOver[q]);
  for (int i = 0; i < 5; ++i) paint.Cell(m_Units, i, Shifted(kUnits[i], q));
  CPlayData& data = *m_Slots[s]->GetPlayData();
  paint.Cell(m_Ranks, RankOfTotal(data.GetInt(pd::kRankPoints)), kRankBadge[q]);
  // Months 1 to 3 belong to the school year before: year 5, month 2 is shown as 4. Year 0, month 1
  // would give -1, which the clamp turns into 0.
  paint.Number(m_SmallDigits, std::clamp(ShownYear(data.GetInt(pd::kYear), data.GetInt(pd::kMonth)), 0, 99), kYearPlaces[q]);
  paint.Number(m_SmallDigits, std::clamp(data.GetInt(pd::kMonth), 0, 99), kMonthPlaces[q]);
  // One digit cell: a negative week becomes 0, and the remainder keeps the column within the ten
  // cells of the sheet.
  paint.Cell(m_SmallDigits, std::max(data.GetInt(pd::kWeek), 0) % 10, kWeekPlace[q]);
  paint.Number(m_SmallDigits, std::clamp(data.GetInt(pd::kFullness), 0, 999), kFullnessPlaces[q]);
  POINT money[7];
  for (int i = 0; i < 7; ++i) money[i] = Shifted(kSlotMoneyPlaces[i], q);
  paint.Number(m_SmallDigits, std::clamp(data.GetInt(pd::kMoney), 0, kMoneyLimit), money);
}

void CSaveLoadScene::_LoadThumbnail(int slot) {
  const size_t s = static_cast<size_t>(slot);
  const std::string path = ThumbnailPath(slot);
  CImage& thumbnail = m_Thumbnails[s];
  // Tried once: a picture that cannot be read stays shown as missing, not read every frame.
  if (!m_Damaged[s]) {
    const uint32_t stamp = ThumbnailStamp(path);
    if (stamp != 0 && stamp != m_Slots[s]->GetPairStamp()) {
      m_ThumbnailDamaged[s] = true;
      DebugPrintf("CSaveLoadScene::DrawSlots() サムネイルがこのセーブのものではありません <%s>", path.c_str());
      return;
    }
  }
  if (!thumbnail.LoadFile(path, false, false)) {
    m_ThumbnailDamaged[s] = true;
    DebugPrintf("CSaveLoadScene::DrawSlots() サムネイルが読み込めません <%s>", path.c_str());
  }
}

// The damage of the save comes before that of its picture. The picture's mark is set when the slot
// is first drawn, so until then no thumbnail note is given.
const char* CSaveLoadScene::GetSlotNote(int slot) const {
  const size_t s = static_cast<size_t>(slot);
  if (m_Damaged[s]) return kDamagedSaveNote;
  if (m_Slots[s]->m_HasGame != 0 && m_ThumbnailDamaged[s]) return kDamagedThumbnailNote;
  return nullptr;
}

void CSaveLoadScene::_DrawNote(int slot, int slide) {
  const size_t s = static_cast<size_t>(slot);
  const char* text = GetSlotNote(slot);
  std::unique_ptr<CTextSprite>& note = m_Notes[s];
  // Comparing addresses is enough, because GetSlotNote returns one of two fixed strings or null.
  // The sprite is built once per text and reused until the note changes.
  if (text != m_NoteTexts[s]) note.reset();
  m_NoteTexts[s] = text;
  if (text == nullptr) return;
  if (note == nullptr) {
    note = std::make_unique<CTextSprite>();
    note->SetMaxLines(1);
    note->SetCharsPerLine(32);
    note->GetFont()->SetSize(16, 0);
    note->GetFont()->SetColor(0xFFFFFF);
    note->SetRenderStyle(8);
    note->SetText(text);
    note->ShowNow();
  }
  const POINT at = kThumbnail[slot % 4];
  // The sprite is placed directly, so the slide is added here by hand to keep the note on its
  // thumbnail while the page moves.
  note->SetPosition(at.x + slide + 8, at.y + 8);
  note->Draw();
}

// Passes the restore on to the parts that keep something to rebuild. Notes and memo boxes are made
// on demand, so a null one is normal here.
void CSaveLoadScene::Restore() {
  for (auto& note : m_Notes)
    if (note != nullptr) note->Restore();
  m_Dim.Create(kHalfBlack);
  m_TabBar.Restore();
  for (CFlashImageButton& button : m_PageButtons) button.Restore();
  for (CImageButton& button : m_SlotButtons) button.Restore();
  for (CFlashImageButton& button : m_MemoButtons) button.Restore();
  for (auto& box : m_MemoBoxes)
    if (box != nullptr) box->Restore();
  m_Dialog.Restore();
}
