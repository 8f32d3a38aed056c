// A screen's numbered steps as a table of named rows: the number (the one a save holds), the
// work the screen does in that step, and the step that follows once the work is done. The work
// answers false while it waits, so the step stays; it may name another successor in next, and
// a step moved from outside the table (an answer to a question) is left as it was set.
#pragma once

#include <cstdint>
#include <span>

template <class Screen>
struct ScreenStepRow {
  int32_t step;
  bool (Screen::*work)(int32_t& next);
  int32_t next;
};

// The row of a step; null for a step no row knows (only a damaged save holds one).
template <class Screen>
const ScreenStepRow<Screen>* FindScreenStep(std::span<const ScreenStepRow<Screen>> rows, int32_t step) {
  for (const ScreenStepRow<Screen>& row : rows)
    if (row.step == step) return &row;
  return nullptr;
}

// One frame of the step machine: the work of the current step's row, and the step after it when
// the work is done. A step no row knows does nothing.
template <class Screen>
void RunScreenStep(Screen& screen, std::span<const ScreenStepRow<Screen>> rows, int32_t& step) {
  const ScreenStepRow<Screen>* row = FindScreenStep(rows, step);
  if (row == nullptr) return;
  int32_t next = row->next;
  if ((screen.*row->work)(next)) step = next;
}
