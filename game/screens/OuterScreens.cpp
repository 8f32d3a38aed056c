#include "game/screens/OuterScreens.h"

#include "game/screens/options/OptionsScreens.h"
#include "game/screens/developer/DeveloperScreens.h"
#include "game/screens/gallery/GalleryScreens.h"
#include "game/screens/system/SystemScreens.h"
#include "game/screens/title/TitleScreens.h"
#include "game/shell/OuterSceneTable.h"

void RegisterOuterScreens() {
  // One line per family.
  COuterSceneTable::Add(TitleScreenRows());
  COuterSceneTable::Add(SystemScreenRows());
  COuterSceneTable::Add(OptionsScreenRows());
  COuterSceneTable::Add(GalleryScreenRows());
  COuterSceneTable::Add(DeveloperScreenRows());
}
