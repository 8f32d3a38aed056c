// The title menu: the title logo over the menu backdrop and ten buttons (new game, load of
// clear data, load, continue, options, help, CG gallery, replay gallery, music room, quit)
// that slide in from below. Clear-data load appears only when a save slot holds clear data,
// continue only when the suspended game holds one; quit asks first when confirmations are on.
// The title sounds go on from the title animation and fade out when the menu is left.
#pragma once

#include <array>

#include "engine/effects/TextSprite.h"
#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/ConfirmDialog.h"
#include "game/shell/ui/ImageButton.h"
#include "game/shell/Scene.h"

class CTitleMenuScene : public CScene {
 public:
  static constexpr int kButtonCount = 10;
  enum Button {
    kNewGame,
    kClearDataLoad,
    kLoad,
    kContinue,
    kOptions,
    kHelp,
    kCgGallery,
    kReplayGallery,
    kMusicRoom,
    kQuit,
  };

  ~CTitleMenuScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  // Leaves for the quit scene, fading the title sounds out.
  void Quit();

  CButtonBase& GetButton(int index) { return m_Buttons[static_cast<size_t>(index)]; }
  CConfirmDialog& GetDialog() { return m_Dialog; }
  bool IsReady() const { return m_IntroState >= 2; }
  // Whether any of save\save01.sav .. save36.sav loads with its clear-data flag set.
  static bool AnySlotHoldsClearData();

 private:
  void _Place();
  void _UpdateDialog();
  void _UpdateButtons(int x, int y, bool decide);
  void _Act(int button);
  void _FadeOutTitleSounds();
  // After a button asked for another screen: when the menu is still the current scene once the
  // request has run, that screen could not be made, and the menu takes input again.
  void _CheckLeaving();

  CImage m_Logo;
  CImage m_Panel;
  std::array<CFlashImageButton, kButtonCount> m_Buttons;
  CImage m_Sheet;
  CTextSprite m_HelpLine;
  CConfirmDialog m_Dialog;
  int m_IntroState = 0;
  int m_OffsetX = 0;
  int m_OffsetY = 0;
  CAccelInterpolator m_Slide;
  CLinearInterpolator m_Fade;
  bool m_BackdropAcquired = false;
  int m_LeavingButton = -1;  // the button whose screen was asked for, until the request has run
};
