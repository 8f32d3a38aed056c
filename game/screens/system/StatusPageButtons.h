// The buttons of the two status pages for one frame: frozen while a scene change runs, the
// cancel input leaves the page (with the cancel sound), and otherwise the pointer drives them,
// with the select sound on entering one and the decide sound on a click.
#pragma once

#include <span>

#include "game/shell/ui/ImageButton.h"

class CGameMain;

// The button clicked this frame, or -1; kStatusPageLeft when the cancel input left the page.
constexpr int kStatusPageLeft = -2;
int UpdateStatusPageButtons(CGameMain* game, std::span<CFlashImageButton> buttons);
