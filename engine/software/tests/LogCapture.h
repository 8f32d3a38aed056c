// Collects the log lines written while it lives.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"

// The log keeps a bare pointer to this object, hence no copies. The destructor sets the sink to
// null instead of putting an earlier one back, so captures must not overlap.
class LogCapture : public IDebugLogSink {
 public:
  LogCapture() { GetDebugLog().SetSink(this); }
  ~LogCapture() { GetDebugLog().SetSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Print(const char* line) override { lines.emplace_back(line); }
  // A clear of the log is ignored, so lines printed before it still count.
  void Clear() override {}

  bool Has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  size_t Count(const std::string& line) const {
    size_t n = 0;
    for (const std::string& l : lines) n += l == line;
    return n;
  }

  std::vector<std::string> lines;
};
