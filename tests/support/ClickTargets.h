// Where the play tests click on the sample game's screens (picture pixels): a point inside each
// button, named for its screen, so a script reads as the player's steps and a button that moves
// is mended here once.
#pragma once

namespace clicks {

struct Point {
  int x, y;
};

// The title menu's left column (new game, load, continue, options) and its right (picture
// gallery, replay gallery, music room, quit); the quit question's yes.
inline constexpr Point kTitleNewGame{20, 410}, kTitleLoad{18, 490}, kTitleContinue{18, 530}, kTitleOptions{18, 570};
inline constexpr Point kTitlePictureGallery{626, 450}, kTitleReplayGallery{626, 490}, kTitleMusicRoom{626, 530},
                       kTitleQuit{626, 570};
inline constexpr Point kQuitYes{400, 308};
// A place on the title where no button is (a click there only ends the opening).
inline constexpr Point kTitleNowhere{10, 310};

// The food screen: +1000, +10, decide, and the send question's yes.
inline constexpr Point kFoodPlusThousand{482, 175}, kFoodPlusTen{543, 178}, kFoodDecide{400, 364}, kFoodYes{448, 444};

// The work hub: work and its question's yes, leave and its question's yes.
inline constexpr Point kHubWork{55, 180}, kHubWorkYes{335, 265}, kHubLeave{580, 365}, kHubLeaveYes{303, 330};
// The shop's button on the hub, its first good, the buy question's yes and the exit.
inline constexpr Point kHubShop{428, 180}, kShopGood{460, 74}, kShopYes{228, 314}, kShopExit{720, 394};
// A place on the week's screens where nothing answers the pointer (under the message window).
inline constexpr Point kWeekNowhere{30, 560};

// The message window's save button, and a point beside it the pointer comes to first: the bar
// slides up under the pointer.
inline constexpr Point kMessageSave{22, 572}, kMessageSaveApproach{20, 570};

// Home's leave button and its question's yes.
inline constexpr Point kHomeLeave{660, 258}, kHomeLeaveYes{362, 322};

// The question a letter read before asks: its "no", and its second button (the result only).
inline constexpr Point kLetterAgainNo{292, 250}, kLetterResultOnly{400, 260};
// The first answer of a weekly event's question of two or three.
inline constexpr Point kFirstAnswer{400, 308};

// The save screen: slots 1, 3 and 4 of its first page, the overwrite question's yes, a place that
// answers nothing (a click there ends a memo's edit), the load and options tabs.
inline constexpr Point kSaveSlot1{111, 148}, kSaveSlot3{516, 148}, kSaveSlot4{516, 400}, kSaveOverwriteYes{292, 298},
                       kSaveNowhere{200, 20}, kSaveLoadTab{80, 64}, kSaveOptionsTab{272, 64};

// The options: its pages' tabs, OK, and on the pages the controls the tests change.
inline constexpr Point kOptionsScreenPage{444, 22}, kOptionsTextPage{516, 22}, kOptionsSoundPage{588, 22},
                       kOptionsVoicePage{660, 22}, kOptionsRightClickPage{732, 22}, kOptionsOk{732, 50};
inline constexpr Point kOptionsEffectsOff{394, 263}, kOptionsFullScreen{394, 167}, kOptionsWindow{258, 167};
inline constexpr Point kOptionsTextFaster{526, 173}, kOptionsMusicDown{212, 173};
inline constexpr Point kOptionsFirstVoiceOff{276, 167}, kOptionsSkipWhileHeld{354, 250};

// A place on a gallery off its cells.
inline constexpr Point kGalleryNowhere{20, 500};
// A replay's menu button (its bar rises under the pointer) and the menu's leave-replay button.
inline constexpr Point kReplayMenu{510, 575}, kReplayLeave{102, 575};

}  // namespace clicks
