// The hint picture of one event in the upper right of the screen during a talk scene, with a
// close button and a mark that tells whether the event was seen in this play-through, only read
// in an earlier one, or never. It slides in diagonally while fading in, and out the same way.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/Matrix.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ImageButton.h"

class ITalkHost;

class CHintPanel {
 public:
  enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  enum Mark : int32_t { kMarkNew = 0, kMarkSeen = 1, kMarkRead = 2 };
  static constexpr int kPictureX = 264;
  static constexpr int kCloseX = 696;
  static constexpr int kCloseY = 8;
  static constexpr int kMarkX = 592;
  static constexpr int kMarkY = 8;
  static constexpr int kSlideFrames = 15;

  CHintPanel();
  CHintPanel(const CHintPanel&) = delete;
  CHintPanel& operator=(const CHintPanel&) = delete;
  virtual ~CHintPanel();

  // Set by the owning talk scene; without one no event counts as seen or read.
  void SetHost(ITalkHost* host) { m_Host = host; }
  // False, with nothing else loaded, when the hint picture cannot be loaded.
  bool Load(const std::string& picturePath, int eventId);
  void Clear();
  bool HasPicture() { return m_Picture.IsCreated(); }
  void Open();
  void Close();
  void OpenNow() { m_State = kOpen; }
  void CloseNow() { m_State = kClosed; }
  bool IsOpen() const { return m_State == kOpening || m_State == kOpen; }
  void Update();
  void Draw();
  // Only the open panel's close button takes the pointer.
  void UpdateInput(int x, int y, bool clicked);
  bool IsCloseHoverStarted() { return m_CloseButton.IsEntered(); }
  bool IsCloseClicked() { return m_CloseButton.IsTurnedOn(); }
  void Restore() { m_CloseButton.Restore(); }

  // The mark the panel shows for its event now.
  Mark GetMark();
  int GetState() const { return m_State; }
  int GetEventId() const { return m_EventId; }
  const std::string& GetScriptPath() const { return m_ScriptPath; }
  int GetAlpha() const { return m_AlphaCurve.GetValue(); }
  int GetOffsetX() const { return m_XCurve.GetValue(); }
  int GetOffsetY() const { return m_YCurve.GetValue(); }
  CFlashImageButton& GetCloseButton() { return m_CloseButton; }

 private:
  bool _Holds(int eventId, bool seen);

  ITalkHost* m_Host = nullptr;
  int32_t m_EventId = 0;
  std::string m_ScriptPath;
  int32_t m_State = kClosed;
  CLinearInterpolator m_AlphaCurve;
  CAccelInterpolator m_XCurve;
  CAccelInterpolator m_YCurve;
  CImage m_Picture;
  CImage m_ClosePicture;
  CFlashImageButton m_CloseButton;
  CImage m_MarkPicture;
  CCellImage m_MarkCells;
  CImage m_ReadMarkPicture;
};
