#include "engine/effects/FontSmoothing.h"

#include "engine/foundation/Singleton.h"
#include "platform/gdi/GdiText.h"

CFontSmoothing::CFontSmoothing() {
  BOOL current = FALSE;
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &current, 0);
  m_Saved = current;
  // Not written to the user's profile: the change lasts only while it is needed.
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0);
}

CFontSmoothing::~CFontSmoothing() { SystemParametersInfoA(SPI_SETFONTSMOOTHING, m_Saved, nullptr, 0); }

CFontSmoothing& CFontSmoothing::GetFontSmoothing() { return EngineSingleton<CFontSmoothing>(); }
