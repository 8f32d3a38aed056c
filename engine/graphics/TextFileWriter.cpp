/*
 * Creates the report file on construction, closes it on destruction, and passes each text to CFile
 * as raw bytes.
 */
#include "engine/graphics/TextFileWriter.h"

CTextFileWriter::CTextFileWriter() { Create("info.txt", true); }

CTextFileWriter::~CTextFileWriter() { Close(); }

void CTextFileWriter::WriteString(const std::string& text) {
  if (text.empty()) return;
  Write(text.data(), static_cast<unsigned int>(text.size()), 1);
}

void CTextFileWriter::WriteLine(const std::string& text) { WriteString(text + "\r\n"); }
