/*
 * Slides one event's hint picture in and out and picks the mark drawn on it. The host has to be
 * set before Load, which asks it for the event's script path. Open and Close only set the state
 * and the three curves; Update steps the curves and settles the state, and Draw turns their values
 * into one matrix and colour shared by all parts.
 */
#include "game/scenario/window/HintPanel.h"

#include <algorithm>
#include <initializer_list>

#include "engine/foundation/DebugLog.h"
#include "game/scenario/window/TalkHost.h"

namespace {

constexpr const char* kClosePath = "obj\\u000_005.bmp";
constexpr const char* kMarkPath = "obj\\u000_004.bmp";
constexpr const char* kReadMarkPath = "obj\\u003_000.bmp";

// Events told apart in the table but one hint to the player: a mark holds for the group when it
// holds for any of its events.
const std::initializer_list<int> kMarkGroups[] = {{440, 50441}, {511, 10511}, {445, 446, 447}};

}  // namespace

CHintPanel::CHintPanel() = default;

CHintPanel::~CHintPanel() = default;

// Only the hint picture decides the result. A missing button or mark picture is logged and the
// panel works without it. On failure the old pictures are already gone and the event and script
// path are those of the new event.
bool CHintPanel::Load(const std::string& picturePath, int eventId) {
  Clear();
  m_EventId = eventId;
  m_ScriptPath = m_Host != nullptr ? m_Host->GetEventScriptPath(eventId) : std::string();
  if (!m_Picture.LoadFile(picturePath, false, false)) {
    DebugPrintf("CHintPanel::Load() ヒント画像が読み込めません<%s>", picturePath.c_str());
    return false;
  }
  if (m_ClosePicture.LoadFile(kClosePath, false, false)) {
    m_CloseButton.Create(&m_ClosePicture, 2, 5, 1, 0, 1, 1, 1, 2, 1, 3, 1, 4);
    m_CloseButton.SetMomentary(true);
    m_CloseButton.SetPosition(kCloseX, kCloseY);
  } else {
    DebugPrintf("CHintPanel::Load() 閉じるボタン画像が読み込めません<%s>", kClosePath);
  }
  if (m_MarkPicture.LoadFile(kMarkPath, false, false))
    m_MarkCells.Init(&m_MarkPicture, 2, 1);
  else
    DebugPrintf("CHintPanel::Load() 既読マーク画像が読み込めません<%s>", kMarkPath);
  if (!m_ReadMarkPicture.LoadFile(kReadMarkPath, false, false))
    DebugPrintf("CHintPanel::Load() 既読マーク画像が読み込めません<%s>", kReadMarkPath);
  return true;
}

// The button and the mark cells were given pointers to their pictures, so they let go before the
// pictures are released. The state and the event number stay as they are.
void CHintPanel::Clear() {
  m_ScriptPath.clear();
  m_Picture.Release();
  m_CloseButton.Release();
  m_ClosePicture.Release();
  m_MarkCells.Clear();
  m_MarkPicture.Release();
  m_ReadMarkPicture.Release();
}

// With a picture 200 high the offset runs from (200, -200) to (0, 0), so the panel comes from the
// upper right. Opening a panel that is still closing starts again from the full offset, not from
// where it stands.
void CHintPanel::Open() {
  if (IsOpen()) return;
  m_State = kOpening;
  const int h = m_Picture.GetSize().second;
  m_XCurve.Set(h, 0, -kSlideFrames);
  m_YCurve.Set(-h, 0, -kSlideFrames);
  m_AlphaCurve.Set(0, 255, kSlideFrames);
}

void CHintPanel::Close() {
  if (!IsOpen()) return;
  m_State = kClosing;
  const int h = m_Picture.GetSize().second;
  m_XCurve.Set(0, h, -kSlideFrames);
  m_YCurve.Set(0, -h, -kSlideFrames);
  m_AlphaCurve.Set(255, 0, kSlideFrames);
}

void CHintPanel::Update() {
  if (!HasPicture()) return;
  if (m_State == kOpening || m_State == kClosing) {
    m_XCurve.Next();
    m_YCurve.Next();
    m_AlphaCurve.Next();
    // The state changes only when all three curves have arrived, so no part is cut off before its
    // last step.
    if (m_XCurve.IsAtEnd() && m_YCurve.IsAtEnd() && m_AlphaCurve.IsAtEnd())
      m_State = m_State == kOpening ? kOpen : kClosed;
  }
  m_CloseButton.Tick();
}

void CHintPanel::UpdateInput(int x, int y, bool clicked) {
  if (m_State == kOpen)
    m_CloseButton.Update(x, y, clicked);
  else
    m_CloseButton.Update(-1, -1, false);
}

// Seen is asked by event number, read by script path. The panel's own event uses the path kept by
// Load; other events of a group are looked up each time.
bool CHintPanel::_Holds(int eventId, bool seen) {
  if (m_Host == nullptr) return false;
  if (seen) return m_Host->IsEventSeen(eventId);
  const std::string path = eventId == m_EventId ? m_ScriptPath : m_Host->GetEventScriptPath(eventId);
  // An unknown event has no script: an empty path must not match a damaged table's empty entry.
  return !path.empty() && m_Host->HasReadEntry(path);
}

// Seen is tried for the whole group before read. If 440 was only read but 50441 was seen, both
// show kMarkSeen.
CHintPanel::Mark CHintPanel::GetMark() {
  const std::initializer_list<int>* group = nullptr;
  for (const auto& candidate : kMarkGroups)
    if (std::find(candidate.begin(), candidate.end(), m_EventId) != candidate.end()) group = &candidate;
  auto holds = [&](bool seen) {
    if (group == nullptr) return _Holds(m_EventId, seen);
    return std::any_of(group->begin(), group->end(), [&](int id) { return _Holds(id, seen); });
  };
  if (holds(true)) return kMarkSeen;
  if (holds(false)) return kMarkRead;
  return kMarkNew;
}

void CHintPanel::Draw() {
  if (!HasPicture()) return;
  Matrix4 matrix;
  MatrixIdentity(matrix);
  // A fully open panel uses the identity matrix and full alpha and ignores the curves, so OpenNow
  // draws it in place without setting them. While sliding, an alpha of 127 gives 0x7FFFFFFF.
  D3DCOLOR colour = 0xFFFFFFFFu;
  if (m_State == kOpening || m_State == kClosing) {
    MatrixTranslation(matrix, static_cast<float>(m_XCurve.GetValue()), static_cast<float>(m_YCurve.GetValue()), 0.0f);
    colour = (static_cast<D3DCOLOR>(m_AlphaCurve.GetValue()) << 24) | 0x00FFFFFFu;
  }
  if (m_State == kClosed) return;
  m_Picture.DrawWithMatrix(kPictureX, 0, matrix, colour);
  m_CloseButton.DrawTransformed(colour, matrix);
  switch (GetMark()) {
    case kMarkSeen:
      m_MarkCells.DrawCellTransformed(1, 0, kMarkX, kMarkY, matrix, colour);
      break;
    case kMarkRead:
      if (m_ReadMarkPicture.IsCreated()) m_ReadMarkPicture.DrawWithMatrix(kMarkX, kMarkY, matrix, colour);
      break;
    default:
      m_MarkCells.DrawCellTransformed(0, 0, kMarkX, kMarkY, matrix, colour);
      break;
  }
}
