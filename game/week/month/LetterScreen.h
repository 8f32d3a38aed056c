// The week's letter (inner scene 13, inside the talk scene): the heroine's letter is the event
// the event table picks for (23, 1). An envelope, the player character's line, the opened
// letter, then the letter's own picture while its voices read it aloud; then its event plays.
// A letter read before may be skipped through and offers a question: replay its scene, or only
// see its result. A letter whose group is 0 is followed by a second pick of (23, 1). Picture and
// voices come from the letter table; a letter missing there is played as a plain event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/shell/StepTable.h"
#include "game/shell/ui/ConfirmDialog.h"
#include "game/week/scene/GameScene.h"

class CLetterTable;
class CTalkScene;

class CLetterScreen : public CGameScene {
 public:
  static constexpr int kLetterCategory = 23, kLetterNumber = 1;
  static constexpr int kDialogKind = 8;
  static constexpr int kCtrlKey = 17;

  CLetterScreen();
  ~CLetterScreen() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  // The table the letters are looked up in (the run's table when none is given).
  void SetLetterTable(const CLetterTable* table) { m_Table = table; }
  // The question's answers: replay the scene (0) or see the result only (1).
  void Answer(int button);

  int GetStep() const { return m_Step; }
  int GetLetterId() const { return m_LetterId; }
  const std::string& GetPicture() const { return m_Picture; }
  const std::vector<std::string>& GetVoices() const { return m_Voices; }
  CConfirmDialog& GetDialog() { return m_Dialog; }

 private:
  CTalkScene* _Talk() const;
  CPlayData* _Data() const;
  const CLetterTable& _Table() const;
  // Picture and voices of the letter event, empty when the table has none.
  void _LookUp(const std::string& scriptPath);
  bool _IsRead() const;
  bool _QuickInput();
  // The current event named for the result text, with its pair.
  void _NameEvent(const struct EventRecord* record);

  // The numbered steps as named rows; each work answers false while it waits.
  using StepRow = ScreenStepRow<CLetterScreen>;
  static std::span<const StepRow> _Steps();

  bool _ShowEnvelope(int32_t& next);
  bool _WhileLayersChange(int32_t& next);
  bool _SayFirstLine(int32_t& next);
  bool _HideLine(int32_t& next);
  bool _OpenLetter(int32_t& next);
  bool _ReadAloud(int32_t& next);
  bool _WhileLetterAppears(int32_t& next);
  bool _UntilReadOn(int32_t& next);
  bool _StopVoice(int32_t& next);
  bool _OpenQuestion(int32_t& next);
  bool _AskQuestion(int32_t& next);
  bool _WhileQuestionCloses(int32_t& next);
  bool _PlayLetter(int32_t& next);
  bool _WhileEventRuns(int32_t& next);
  bool _SecondLetterDue(int32_t& next);
  bool _PlaySecondPick(int32_t& next);
  bool _ShowResult(int32_t& next);
  bool _WhenResultShown(int32_t& next);
  bool _ShowSecondResult(int32_t& next);
  bool _SayLastLine(int32_t& next);
  bool _FadeToBlack(int32_t& next);
  bool _Leave(int32_t& next);
  bool _PlayPlainLetter(int32_t& next);
  bool _Stay(int32_t& next);

  int32_t m_Step = 0;
  int32_t m_LetterId = 0;
  std::string m_Picture;
  std::vector<std::string> m_Voices;
  CConfirmDialog m_Dialog;
  const CLetterTable* m_Table = nullptr;
};
