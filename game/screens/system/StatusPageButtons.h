// The buttons of the two status pages: made from columns of one five-row sheet and, each frame,
// frozen while a scene change runs, the
// cancel input leaves the page (with the cancel sound), and otherwise the pointer drives them,
// with the select sound on entering one and the decide sound on a click.
#pragma once

#include <span>

#include "game/shell/ui/ImageButton.h"
#include "platform/kernel/Types.h"

class CGameMain;

// A button's column of the sheet and its place on the page.
struct StatusButtonRow {
  int column;
  POINT at;
};
// Builds button i from column rows[i].column of the sheet (five columns, five rows of states) at
// rows[i].at, momentary.
void CreateStatusPageButtons(CImage& sheet, std::span<CFlashImageButton> buttons,
                             std::span<const StatusButtonRow> rows);

// The button clicked this frame, or -1; kStatusPageLeft when the cancel input left the page.
constexpr int kStatusPageLeft = -2;
int UpdateStatusPageButtons(CGameMain* game, std::span<CFlashImageButton> buttons);
