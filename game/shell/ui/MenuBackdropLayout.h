// Where the menu backdrop's scroller and strips come from and where they sit on the screen, the
// same for the Direct3D textures and the software layers that stand in for them.
#pragma once

namespace backdrop {

inline constexpr char kScrollerPath[] = "obj\\b000_002.bmp";
inline constexpr char kStripsPath[] = "obj\\b000_003.bmp";
inline constexpr int kScreenWidth = 800;
inline constexpr int kScrollerTop = 61;
inline constexpr int kStripTop = 55;
inline constexpr int kStripWidth = 800;
inline constexpr int kStripHeight = 432;
// Scroll offset per frame, in widths of the scroller picture.
inline constexpr float kScrollPerFrame = 0.0001f;

}  // namespace backdrop
