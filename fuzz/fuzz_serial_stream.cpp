// Saved data as the records read it: every typed operation over bytes of any shape.
#include <string>

#include "engine/foundation/SerialStream.h"

namespace {
struct Record : CSerializable {
  int count = 0;
  std::string name;
  bool flag = false;
  void Serialize(CSerialStream& stream) override { stream.Serialize(count).Serialize(name).Serialize(flag); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSerialStream stream(false);
  stream.GetBuffer().assign(data, data + size);
  stream.SetDirection(false);
  // A round that consumes nothing would repeat without end, so the round count caps the loop at
  // 64.
  for (int round = 0; round < 64 && stream.GetPosition() < stream.GetBuffer().size(); ++round) {
    std::string text;
    int value = 0;
    unsigned char byte = 0;
    double real = 0;
    bool flag = false;
    Record record;
    CSerialStream nested(false);
    stream.Serialize(text).Serialize(value).Serialize(byte).Serialize(flag).Serialize(record).Serialize(nested);
    stream.Serialize(real);
    int count = 0;
    stream.SerializeCount(count, 4);
    // The count comes from the input: at most 16 values are read for a large one, none for zero or
    // a negative one.
    for (int i = 0; i < count && i < 16; ++i) stream.Serialize(value);
    std::string inner;
    // The nested stream took its content from the outer one above, and that content is now read as
    // a string in turn.
    nested.Serialize(inner);
  }
  CSerialStream copy;
  copy.CopyFrom(stream);
  return 0;
}
