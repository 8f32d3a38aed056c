// The row of six tabs the save, load, gallery, music-room and options screens share: save,
// load, picture gallery, replay gallery, music room, options. A click changes to the tab's
// screen; the save tab is off while no game runs, and only the options tab works while a
// replay from the gallery runs.
#pragma once

#include <array>

#include "engine/graphics/Image.h"
#include "game/shell/OuterSceneTable.h"
#include "game/shell/ui/ImageButton.h"

class CGameMain;

class CSystemTabBar {
 public:
  static constexpr int kTabCount = 6;
  enum Tab { kSaveTab, kLoadTab, kCgTab, kReplayTab, kMusicTab, kOptionsTab };

  // Loads the tab sheet, places the tabs and turns on the screen's own. In a clear-data mode
  // every other tab is disabled.
  void Setup(CGameMain* game, int ownTab, bool clearDataMode);
  // The pointer and the decide input (-1, -1, false for none), then every tab's tick.
  void Update(int x, int y, bool decide);
  // After Update, while no change runs: plays the sounds and changes to a clicked tab's screen.
  // True when it asked for a scene change.
  bool Act();
  void Draw();
  void Restore();

  CButtonBase& GetTab(int tab) { return m_Tabs[static_cast<size_t>(tab)]; }
  static OuterSceneType TabScene(int tab);

 private:
  void _ApplyGameRules();

  CGameMain* m_Game = nullptr;
  CImage m_Sheet;
  std::array<CFlashImageButton, kTabCount> m_Tabs;
};
