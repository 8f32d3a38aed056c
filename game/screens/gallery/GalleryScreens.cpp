/*
 * Ties four gallery scene types to a label, a factory and a fade, and hands the table out as a
 * span. The table has static storage, so the span stays valid while the program runs.
 */
#include "game/screens/gallery/GalleryScreens.h"

#include "game/screens/gallery/CgGalleryScene.h"
#include "game/screens/gallery/CgViewScene.h"
#include "game/screens/gallery/MusicRoomScene.h"
#include "game/screens/gallery/ReplayGalleryScene.h"

namespace {

const OuterSceneRow kGalleryRows[] = {
    {OuterSceneType::kCgGallery, "picture gallery", MakeOuterScene<CCgGalleryScene>, kFade15},
    {OuterSceneType::kCgView, "picture viewer", MakeOuterScene<CCgViewScene>, kFade15},
    {OuterSceneType::kReplayGallery, "replay gallery", MakeOuterScene<CReplayGalleryScene>, kFade15},
    {OuterSceneType::kMusicRoom, "music room", MakeOuterScene<CMusicRoomScene>, kFade15},
};

}  // namespace

std::span<const OuterSceneRow> GalleryScreenRows() { return kGalleryRows; }
