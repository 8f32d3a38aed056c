// The event runners of the weekly flow: an inner scene that asks for one event at a fixed point
// of the flow (the weekly event of category 5, the month-end events of categories 24, 25, 49
// and 50), waits while its chain plays in the talk scene and then hands back to the flow. Its
// step (and the number it asked for) lives in the play data of a save, so a runner loaded after
// its event began does not start it again.
#pragma once

#include <cstdint>
#include <span>

#include "game/week/scene/GameScene.h"
#include "game/week/scene/InnerSceneType.h"

class CEventScene : public CGameScene {
 public:
  // One runner type: the pair it asks for, the panel its Start shows (-1 none), and the
  // play-data ints of its step and number (-1: the number is fixed, not chosen).
  struct Row {
    InnerSceneType type;
    int32_t category;
    int32_t number;
    int32_t panel;
    int32_t stepInt;
    int32_t numberInt;
  };
  static std::span<const Row> Rows();
  static const Row* FindRow(InnerSceneType type);

  // A runner of one of the rows' types (an unknown type runs nothing and goes back to the flow).
  explicit CEventScene(InnerSceneType type);
  ~CEventScene() override;

  void Start() override;
  void Update() override;
  // Every runner draws the talk scene, also in a save thumbnail.
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  int GetStep() const { return m_Step; }
  int GetNumber() const { return m_Number; }

 protected:
  // For a runner with steps of its own (the week's opening event): only the shared slots.
  CEventScene() = default;
  // The talk scene's frame, then whether the chain still plays (nothing more this frame).
  bool _UpdateTalkAndWait();

  int32_t m_Step = 0;
  int32_t m_Number = 0;

 private:
  const Row* m_Row = nullptr;
};
