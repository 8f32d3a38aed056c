// The options screen: one of six option pages at a time (screen, text, sound, voice, right-click
// action, link) sliding in and out, the defaults, OK and cancel buttons, and the system tab bar
// the save, load, gallery and music screens carry too. Every page edits the live settings and
// applies them at once; the screen keeps a copy from its start, which cancel puts back and which
// is written to save\cfg.sav as the screen is left.
#pragma once

#include <array>

#include "engine/scene/TaskNode.h"
#include "engine/graphics/Image.h"
#include "game/screens/options/ConfigPage.h"
#include "game/screens/system/SystemTabBar.h"
#include "game/shell/Scene.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/ui/FillOverlay.h"
#include "game/shell/ui/ImageButton.h"

class CConfigScene;

// Makes the pages by number for the screen's page runner.
class CConfigPageFactory : public ITaskNodeHook {
 public:
  void SetOwner(CConfigScene* owner) { m_Owner = owner; }
  // 0 screen, 1 text, 2 sound, 3 voice, 4 right-click action, 5 link; null for any other type.
  CSceneObject* Create(int type) override;
  void Destroy(CSceneObject* object) override;

 private:
  CConfigScene* m_Owner = nullptr;
};

class CConfigScene : public CScene {
 public:
  static constexpr int kOptionButtons = 9;
  enum OptionButton { kDefaultsButton = 6, kOkButton = 7, kCancelButton = 8 };

  // The backup reads save\cfg.sav here; Start replaces it with the live settings.
  CConfigScene();
  ~CConfigScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  CConfigData& GetBackup() { return m_Backup; }
  CTaskNode& GetPages() { return m_Pages; }
  CImage& GetPageSheet() { return m_PageSheet; }
  CSystemTabBar& GetTabBar() { return m_TabBar; }
  CButtonBase& GetOptionButton(int j) { return m_OptionButtons[static_cast<size_t>(j)]; }
  // What a page tab does: every other page slides out, the page slides in, its tab turns on.
  void OpenPage(int page);
  // The page of the number while it lives (sliding or shown), else null.
  CConfigPage* GetPage(int number);
  // Whether a leave was asked for (OK, cancel, the cancel input or a tab).
  bool IsLeaving() const { return m_Leaving; }

 private:
  void _ApplyDefaults();
  // The copy from the start into save\cfg.sav, written by the settings' writer after the writes
  // queued before it; a failure is logged and the screen leaves anyway.
  void _StoreBackup();
  void _Leave();

  CConfigData m_Backup;
  CFillOverlay m_Dim;
  CImage m_Heading;
  CImage m_HeaderStrip;
  CSystemTabBar m_TabBar;
  std::array<CFlashImageButton, kOptionButtons> m_OptionButtons;
  CImage m_OptionSheet;
  CImage m_PageSheet;
  CConfigPageFactory m_Factory;
  CTaskNode m_Pages;
  bool m_BackdropTaken = false;
  bool m_Leaving = false;
};
