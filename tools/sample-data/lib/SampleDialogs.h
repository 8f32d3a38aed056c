// The confirmation dialog's question boxes. Each box names its question in Japanese above the
// place its yes / no buttons cover, so a person reads what the buttons answer.
#pragma once

#include <cstdint>
#include <string>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

struct QuestionBoxLayout {
  const char* path;
  int width, height;
  // Pixels from the box's top to its first button's: the question stays above.
  int buttonsTop;
  const char* question;  // Shift-JIS; "\n" breaks the line
  uint32_t top, bottom;  // the shade from the top edge to the bottom one
};

// Every box the dialog's kinds open, in the order of the kinds.
const QuestionBoxLayout* QuestionBoxes(size_t* count);

// A box as its row says: its question centred above the buttons, its file name small at the
// bottom edge.
std::string QuestionBox(const QuestionBoxLayout& box);

// The boxes of the kinds no other family of pictures writes; the others write their own box
// with QuestionBox so that each family's tests find it among their files.
void AddDialogSamples(SampleDataWriter& writer);
// Writes one box of the table by its path (a path the table lacks writes nothing).
void AddQuestionBox(SampleDataWriter& writer, const std::string& path);

}  // namespace sampledata
