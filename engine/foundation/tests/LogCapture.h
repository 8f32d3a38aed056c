// Collects the log lines written while it lives.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"

class LogCapture : public IDebugLogSink {
 public:
  LogCapture() { GetDebugLog().SetSink(this); }
  ~LogCapture() { GetDebugLog().SetSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Print(const char* line) override { lines.emplace_back(line); }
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
  // Lines written by one class (the file layer below may add its own).
  size_t CountFrom(const std::string& className) const {
    size_t n = 0;
    for (const std::string& line : lines) n += line.compare(0, className.size() + 2, className + "::") == 0;
    return n;
  }

  std::vector<std::string> lines;
};
