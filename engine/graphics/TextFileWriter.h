// The system report's file: always info.txt in the current folder, created anew.
#pragma once

#include <string>

#include "engine/foundation/File.h"

class CTextFileWriter : public CFile {
 public:
  CTextFileWriter();
  ~CTextFileWriter() override;

  bool IsOpen() override { return CFile::IsOpen(); }
  // The text's bytes as they are; an empty text writes nothing.
  void WriteString(const std::string& text);
  // The same followed by CR LF.
  void WriteLine(const std::string& text);
};
