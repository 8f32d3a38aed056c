// The main game screen's event runner without the screen: it starts the event chosen for a pair
// (or a given one), keeps the current event and its phase in the play data, and once the
// event's script has ended applies its set-flags and follows its continuation ("more" asks for
// the last pair again, "jump" starts the target, "select" opens the choice menu and then starts
// the chosen answer's target). The screen supplies the script playback and the choice menu.
#pragma once

#include <string>

#include "game/week/events/EventTable.h"

class CPlayData;

// What the runner needs of the screen that plays events.
class IEventHost {
 public:
  // Hands the script to the talk scene; answers whether it opened.
  virtual bool RunScript(const std::string& path) = 0;
  // Opens the choice menu with count answers (1..5) and the first answer's picture.
  virtual void OpenChoiceMenu(int count, const std::string& picture) = 0;

 protected:
  ~IEventHost() = default;
};

class CEventRunner {
 public:

  // table may be null (no event is ever found).
  CEventRunner(CEventTable* table, CPlayData* playData, IEventHost* host)
      : m_Table(table), m_PlayData(playData), m_Host(host) {}

  bool StartEvent(int category, int number);
  bool StartEventById(int id);
  bool StartEventInContext(int id, int category, int number);
  // Once per frame: scriptEnded from the talk scene, choiceFinished from the choice menu.
  void Update(bool scriptEnded, bool choiceFinished);

  // Looks only: nothing is started or recorded (the letter's selection still writes its outcome).
  bool IsEventDefined(int category, int number);
  const EventRecord* FindEvent(int category, int number);
  const EventRecord* FindEventById(int id) const;
  // The event's set-flags (and the letter's bonus) applied without playing it.
  void ApplyEventFlagsById(int id);

  const EventRecord* GetCurrent() const { return m_Current; }
  // Only the pointer: a screen that shows an event's result without its script names the event
  // for the result text, and clears it afterwards.
  void SetCurrent(const EventRecord* record) { m_Current = record; }
  // After the play data was replaced by a save's: the saved current event again, or none when
  // the table does not hold it. A save taken with the menu open keeps it open only when its
  // answer count fits the event; answers: the menu is to be reopened.
  bool RestoreCurrent();
  // No current event (a new game).
  void Clear() { m_Current = nullptr; }

 private:
  bool _Start(const EventRecord* record);
  void _End();
  void _Continue();
  void _ApplyFlags(const EventRecord& record);

  CEventTable* m_Table;
  CPlayData* m_PlayData;
  IEventHost* m_Host;
  const EventRecord* m_Current = nullptr;
};

// The number an event-runner scene of the category asks for: 5 when an event (category, 5)
// qualifies now, else the leading friend among those of grade above 0, else 4.
int ChooseRunnerNumber(CEventRunner& runner, const CParamBlock& params, int category);
// The same for a screen that answers the question itself: fiveQualifies when (category, 5) does.
int ChooseRunnerNumber(bool fiveQualifies, const CParamBlock& params);
