// The stand-in for table ids whose pictures are not drawn yet: the factory makes one of these
// wherever an id's own class does not exist, so every id already plays with its table kind and
// its captures. It cuts straight to the entering screen, as Trans_None shows it: the draw of an
// out kind leaves the entering scenes alone, the draws of an in or a cross kind put the captured
// entering screen down whole. Only the operation of its kind answers; the others answer false.
#pragma once

#include "engine/effects/ScreenTransition.h"

class CPendingScreenTransition : public CScreenTransition {
 public:
  CPendingScreenTransition(int32_t id, int32_t kind) : m_Id(id), m_Kind(kind) {}
  int32_t GetKind() override { return m_Kind; }
  // The id whose class this stands for (after the gates: Trans_Fade's 1 for a refused id).
  int32_t GetId() const { return m_Id; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override;
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override;
  bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) override;

 private:
  int32_t m_Id;
  int32_t m_Kind;
};
