/*
 * Creation pairs the buttons with the rows by index, and the shorter span sets how many are made.
 * The update chooses one input source for the frame, hands it to the buttons, reads their events,
 * then ticks them.
 */
#include "game/screens/system/StatusPageButtons.h"

#include "game/shell/GameMain.h"

void CreateStatusPageButtons(CImage& sheet, std::span<CFlashImageButton> buttons,
                             std::span<const StatusButtonRow> rows) {
  for (size_t i = 0; i < buttons.size() && i < rows.size(); ++i) {
    CFlashImageButton& button = buttons[i];
    const int c = rows[i].column;
    button.Create(&sheet, 5, 5, c, 0, c, 1, c, 2, c, 3, c, 4);
    button.SetPosition(rows[i].at.x, rows[i].at.y);
    button.SetMomentary(true);
  }
}

int UpdateStatusPageButtons(CGameMain* game, std::span<CFlashImageButton> buttons) {
  int clicked = -1;
  if (game->IsSceneBusy()) {
    for (CFlashImageButton& button : buttons) button.Update(-1, -1, false);
  } else if (game->IsCancelPressed()) {
    game->PlayCancelSe();
    game->PopScene(kFade15);
    // Leaves before the ticks below.
    return kStatusPageLeft;
  } else {
    int x = -1, y = -1;
    game->GetPointer(&x, &y);
    const bool decide = game->IsDecidePressed();
    for (CFlashImageButton& button : buttons) button.Update(x, y, decide);
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i].IsEntered()) game->PlaySelectSe();
      // The first button clicked wins: later ones can still sound their entry, but not the decide
      // sound.
      if (!buttons[i].IsTurnedOn() || clicked >= 0) continue;
      game->PlayDecideSe();
      clicked = static_cast<int>(i);
    }
  }
  for (CFlashImageButton& button : buttons) button.Tick();
  return clicked;
}
