// The developers' letter playback test: every row of cfg\letter.csv in file order, its picture
// shown and its voice played until a decide or cancel input (or Ctrl), then its script played
// to the end; after the last row it stays finished. It sets the game object's replay flag, so
// the running game is left out of saves and the system tabs stay off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Image.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/Scene.h"

struct LetterTestRow {
  std::string script;
  std::string picture;
  std::string voice;
};

// Where the rows' scripts play: the main game screen's talk scene, lent by the program. It
// steps every frame of the test and is drawn while a script plays.
class ILetterScriptStage : public IScriptPlayer {
 public:
  virtual void Draw() = 0;
  virtual void Restore() = 0;
  std::vector<std::string> GetToolScripts() override { return {}; }
};
using LetterStageMaker = std::unique_ptr<ILetterScriptStage> (*)(CGameMain* game);

class CLetterTestScene : public CScene {
 public:
  enum State { kFinished = -1, kShowRow = 0, kWaitInput = 1, kPlaying = 2 };

  ~CLetterTestScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  // What plays a row's script, registered once before the game thread starts; without one a
  // script counts as ended at once.
  static void SetScriptPlayerMaker(LetterStageMaker maker);

  static std::vector<LetterTestRow> ReadRows(const char* path);

  int GetState() const { return m_State; }
  int GetRowIndex() const { return m_Index; }
  const std::vector<LetterTestRow>& GetRows() const { return m_Rows; }

 private:
  std::vector<LetterTestRow> m_Rows;
  int m_Index = 0;
  CImage m_Picture;
  int m_State = kShowRow;
  std::unique_ptr<ILetterScriptStage> m_Player;
};
