// What the picture gallery and the replay gallery share: the menu backdrop with its dim layer,
// the headings, the system tab bar, the ten buttons (six categories, three pages, back) and a
// page of 24 cells in a 6 x 4 grid, each with its frame, its number and a hover picture that
// shows while the pointer rests on a cell that can be opened. A category holds up to 72 cells
// over three pages; the families say what a cell holds, when it is seen and what opening does.
#pragma once

#include <array>
#include <string>

#include "engine/graphics/Image.h"
#include "game/screens/system/SystemTabBar.h"
#include "game/shell/Scene.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/FillOverlay.h"
#include "game/shell/ui/ImageButton.h"

class CGalleryGridScene : public CScene {
 public:
  static constexpr int kCategories = 6;
  static constexpr int kPages = 3;
  static constexpr int kCells = 24;
  static constexpr int kMaxCells = kPages * kCells;
  static constexpr int kButtons = 10;
  static constexpr int kBackButton = 9;
  static constexpr int kMinOpacity = 128;
  static constexpr int kMaxOpacity = 255;

  ~CGalleryGridScene() override;

  void Update() override;
  void Draw() override;
  void Restore() override;

  // Remember, read the category's file, page 1, its button on and the other five off.
  void SelectCategory(int category);
  // Remember, its button on and the other two off, no hovered cell, every cell at 128.
  void SelectPage(int page);

  // What the player sees (tests).
  int GetCategory() const { return m_Category; }
  int GetPage() const { return m_Page; }
  int GetHoveredCell() const { return m_Hovered; }
  int GetCellOpacity(int cell) const { return m_Opacity[static_cast<size_t>(cell)]; }
  bool IsHoverPictureLoaded() { return m_HoverPicture.IsCreated(); }
  // Whether page button k shows and takes the pointer: the category reaches that page.
  bool IsPageShown(int page) const { return EntryCount() > kCells * page; }
  CSystemTabBar& GetTabBar() { return m_TabBar; }
  CButtonBase& GetButton(int button) { return m_Buttons[static_cast<size_t>(button)]; }

  virtual int EntryCount() const = 0;

  // Where cell i of a page stands, and where its hover picture goes.
  static POINT CellPosition(int cell);
  static POINT HoverPosition(int cell);

 protected:
  // Backdrop, dim layer, headings, the tab bar with the own tab on, the ten buttons, the frame
  // and number pictures; then category 1.
  void _StartGrid(const char* heading, int ownTab);
  // Reads the category's file into the family's entries.
  virtual void _LoadCategory(int category) = 0;
  // A cell that reacts to the pointer.
  virtual bool _IsEntryOpenable(int entry) const = 0;
  virtual std::string _HoverPath(int entry) const = 0;
  // The decide input on a hovered cell, after the decide sound.
  virtual void _OpenEntry(int entry) = 0;
  // The family's parts of a cell over its frame and number.
  virtual void _DrawEntry(int entry, int cell, D3DCOLOR color) = 0;

  void _ReleaseHover();

  CFillOverlay m_Dim;
  CImage m_Heading;
  CImage m_HeaderStrip;
  CSystemTabBar m_TabBar;
  CImage m_ButtonSheet;
  std::array<CFlashImageButton, kButtons> m_Buttons;
  CImage m_Frame;
  CImage m_HoverPicture;
  CImage m_NumberSheet;
  CCellImage m_Numbers;
  int m_Hovered = -1;
  std::array<int, kCells> m_Opacity{};
  int m_Category = 0;
  int m_Page = 0;

 private:
  void _UpdateCells(int x, int y, bool decide);

  bool m_BackdropTaken = false;
  bool m_Leaving = false;
};

// The colour a cell's parts are drawn with at an opacity.
inline D3DCOLOR CellColor(int opacity) { return static_cast<D3DCOLOR>(opacity) << 24 | 0xFFFFFFu; }
