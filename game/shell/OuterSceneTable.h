// The outer screens as one table: every type the game object's scene manager can enter, one row
// per screen that exists, each row written by its screen family's own file. The factory makes
// scenes only through this table, and the scene commands of the game object take their usual
// transition from it.
//
// Adding a screen: give it a row {type, name, maker, transition} in its family's rows (a
// `const OuterSceneRow k...Rows[]` beside the scenes it makes) and hand the family's rows to
// COuterSceneTable::Add once at program start (game/screens/OuterScreens.cpp for the screens;
// the shell's own rows are in the table from the start).
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <vector>

class CGameMain;
class CScene;

enum class OuterSceneType : int32_t {
  kQuit = 1,
  kBoot = 2,
  kLogo = 3,
  kNotice = 4,
  kPause = 5,
  kTitle = 6,
  kTitleMenu = 7,
  kSave = 8,
  kLoad = 9,
  kSaveClearData = 10,
  kLoadClearData = 11,
  kCgGallery = 12,
  kCgView = 13,
  kReplayGallery = 14,
  kMusicRoom = 15,
  kConfig = 16,
  kHelp = 17,
  kEnd = 18,
  kMainGame = 19,
  kReplayGame = 20,
  kStartGame = 21,
  kStartReplay = 22,
  kResumeGame = 23,
  kPlayerStatus = 24,
  kHeroineStatus = 25,
  kLetterTest = 26,
  kEffectSample = 27,
  kTextSample = 28,
  kBalloonSample = 29,
};

// The scene manager's number for a type.
constexpr int ToSceneId(OuterSceneType type) { return static_cast<int>(type); }

// A full-screen transition of a scene command: its number and length in frames.
struct SceneTransition {
  int32_t id = 0;
  int32_t frames = 0;
};

// The transitions the scene commands use, by name.
inline constexpr SceneTransition kNoTransition{0, 0};
inline constexpr SceneTransition kFade15{1, 15};
inline constexpr SceneTransition kFade20{1, 20};
inline constexpr SceneTransition kFade30{1, 30};
inline constexpr SceneTransition kFade60{1, 60};
inline constexpr SceneTransition kFade120{1, 120};
// The start-up chain's zoom from one screen to the next.
inline constexpr SceneTransition kStartupZoom{53, 60};

// Makes a new scene of the row's type for the game object, or null (the game object is set on
// the scene afterwards, by the factory).
using OuterSceneMaker = CScene* (*)(CGameMain* game);

struct OuterSceneRow {
  OuterSceneType type;
  const char* name;
  OuterSceneMaker make;
  // How the program enters the screen when the caller names no other transition.
  SceneTransition transition;
};

// The maker of a scene that needs nothing but construction.
template <class Scene>
CScene* MakeOuterScene(CGameMain*) {
  return new (std::nothrow) Scene;
}

class COuterSceneTable {
 public:
  // Adds a family's rows, once before the game thread starts (not thread-safe). A type that
  // already has a row keeps it; a different row for it is refused with one log line.
  static void Add(std::span<const OuterSceneRow> rows);
  // The row of a scene manager number, or null.
  static const OuterSceneRow* Find(int type);
  static const OuterSceneRow* Find(OuterSceneType type) { return Find(ToSceneId(type)); }
  // Every row, lowest type first.
  static std::vector<OuterSceneRow> Rows();
};
