// Status page 1: the player character's numbers (ability level and progress, part-time pay and
// the jobs to the next rise, rank points, work amounts, money, action points) and for each
// friend a relationship stage, the relation level with its remainder and the rating. Pushed over
// the work hub or the home screen; it changes to page 2 and pops back. Everything is read from
// the main game screen's play data each frame; nothing is written.
#pragma once

#include <array>

#include "engine/graphics/Image.h"
#include "game/shell/Scene.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ImageButton.h"

class CPlayData;

struct PlayerStatusFigures {
  struct Friend {
    int stage = 0;
    int level = 0;      // relation / 100
    int remainder = 0;  // relation mod 100
    int rating = 0;
  };
  int abilityLevel = 1;
  int abilityProgress = 0;
  int pay = 0;
  int jobsLeft = 0;
  int pointsToNextRank = 0;
  int workAmount = 0;
  int workTotal = 0;
  int rank = 0;
  int money = 0;
  int actionPoints = 0;
  std::array<Friend, 4> friends{};
};

// The relationship stage (0..7) of a friend from its relation level, the rank, its rating and
// its friend flag.
int RelationshipStage(int level, int rank, int rating, bool flag);
// Jobs left to the next pay rise after `jobs` part-time jobs.
int JobsToNextPayRise(int jobs);
PlayerStatusFigures ReadPlayerStatus(CPlayData& data);

class CPlayerStatusScene : public CScene {
 public:
  enum Button { kPageButton, kBackButton, kButtonCount };

  ~CPlayerStatusScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  CButtonBase& GetButton(int index) { return m_Buttons[static_cast<size_t>(index)]; }

 private:
  CImage m_Background;
  CImage m_Panel;
  CImage m_DigitSheet;
  CImage m_RankSheet;
  CImage m_StageSheet;
  CCellImage m_Digits;
  CCellImage m_Rank;
  CCellImage m_Stage;
  CImage m_LevelSheet;
  CCellImage m_Level;
  CImage m_SmallDigitSheet;
  CCellImage m_SmallDigits;
  CImage m_ButtonSheet;
  std::array<CFlashImageButton, kButtonCount> m_Buttons;
};
