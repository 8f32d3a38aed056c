/*
 * Forwards picture calls down two owning layers, facade to selector and selector to BMP reader,
 * and gives an empty answer (null, 0, false or an empty string) at whichever layer holds nothing.
 * Opening builds the layers from the top down; closing drops them, which frees the reader and the
 * pixel blocks it owns. A failed open leaves both layers in place, so later queries still reach
 * the reader and return what it kept.
 */
#include "engine/graphics/picture/ImageFile.h"

#include "engine/graphics/picture/BMPImageFile.h"

// The new reader replaces any earlier one before the file is tried, so pointers from the earlier
// GetBits or GetAlpha are dead even when this open fails.
bool CImageFileSelector::Open(const std::string& name) {
  m_Reader = std::make_unique<CBMPImageFile>();
  return m_Reader->Open(name);
}

void CImageFileSelector::Close() { m_Reader.reset(); }

uint8_t* CImageFileSelector::GetBits() { return m_Reader ? m_Reader->GetBits() : nullptr; }
uint8_t* CImageFileSelector::GetAlpha() { return m_Reader ? m_Reader->GetAlpha() : nullptr; }
int CImageFileSelector::GetBitCount() { return m_Reader ? m_Reader->GetBitCount() : 0; }
SIZE CImageFileSelector::GetSize() { return m_Reader ? m_Reader->GetSize() : SIZE{0, 0}; }
void CImageFileSelector::GetSize(int* width, int* height) {
  if (m_Reader) {
    m_Reader->GetSize(width, height);
    return;
  }
  // The sizes are written even with no reader, so the caller's variables don't keep old values;
  // either pointer may be null.
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
}
int CImageFileSelector::GetPitch() { return m_Reader ? m_Reader->GetPitch() : 0; }
int CImageFileSelector::GetAlphaPitch() { return m_Reader ? m_Reader->GetAlphaPitch() : 0; }
bool CImageFileSelector::DrawToDC(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) {
  return m_Reader ? m_Reader->DrawToDC(dc, x, y, sourceX, sourceY, width, height) : false;
}
int CImageFileSelector::GetDataSize() { return m_Reader ? m_Reader->GetDataSize() : 0; }
bool CImageFileSelector::IsOpen() { return m_Reader ? m_Reader->IsOpen() : false; }
std::string CImageFileSelector::GetFileName() { return m_Reader ? m_Reader->GetFileName() : std::string(); }

CImageFile::~CImageFile() { Close(); }

bool CImageFile::Open(const std::string& name) {
  // The old picture is freed before the new one is read, so the two are not held in memory
  // together.
  Close();
  m_Selector = std::make_unique<CImageFileSelector>();
  return m_Selector->Open(name);
}

void CImageFile::Close() {
  // Makes a second Close, or the one from the destructor, harmless.
  if (!m_Selector) return;
  m_Selector->Close();
  m_Selector.reset();
}

uint8_t* CImageFile::GetBits() { return m_Selector ? m_Selector->GetBits() : nullptr; }
uint8_t* CImageFile::GetAlpha() { return m_Selector ? m_Selector->GetAlpha() : nullptr; }
int CImageFile::GetBitCount() { return m_Selector ? m_Selector->GetBitCount() : 0; }
SIZE CImageFile::GetSize() { return m_Selector ? m_Selector->GetSize() : SIZE{0, 0}; }
void CImageFile::GetSize(int* width, int* height) {
  if (m_Selector) {
    m_Selector->GetSize(width, height);
    return;
  }
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
}
int CImageFile::GetPitch() { return m_Selector ? m_Selector->GetPitch() : 0; }
int CImageFile::GetAlphaPitch() { return m_Selector ? m_Selector->GetAlphaPitch() : 0; }
bool CImageFile::DrawToDC(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) {
  return m_Selector ? m_Selector->DrawToDC(dc, x, y, sourceX, sourceY, width, height) : false;
}
int CImageFile::GetDataSize() { return m_Selector ? m_Selector->GetDataSize() : 0; }
bool CImageFile::IsOpen() { return m_Selector ? m_Selector->IsOpen() : false; }
std::string CImageFile::GetFileName() { return m_Selector ? m_Selector->GetFileName() : std::string(); }
