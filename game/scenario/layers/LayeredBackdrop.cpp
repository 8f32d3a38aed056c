/*
 * Loads and draws a backdrop whose five small parts fade endlessly through three pictures each.
 * Load picks the files by time of day and cuts each part's picture into three cells, Update moves
 * the fades and phases on, and Draw paints the background and then the parts whose story parameter
 * is not zero. Phase and fade work as a pair: the phase names the cell coming in, the fade value
 * is its opacity, and the cell before it is the one going out.
 */
#include "game/scenario/layers/LayeredBackdrop.h"

#include <algorithm>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/graphics/picture/ImageFile.h"
#include "game/scenario/layers/LayerColour.h"
#include "game/scenario/layers/TalkCgGame.h"
#include "game/shell/data/PlayDataKeys.h"

namespace {

enum Outgoing { kTwiceTheFade, kOpaque, kTheFade };

// One row for each part, in the same order as the pictures, cells, phases and fades of the class,
// which are all reached by the same index.
struct Part {
  char letter;
  int x, y;
  int fadeFrames;
  ParamKey param;  // the parameter that shows it
  Outgoing outgoing;    // the alpha of the phase fading out
};

const Part kParts[CLayeredBackdrop::kPartCount] = {
    {'a', 416, 424, 200, pkey::kHouseFlag57, kTwiceTheFade}, {'b', 32, 416, 180, pkey::kHouseFlag50, kTwiceTheFade},
    {'c', 616, 352, 3, pkey::kHouseFlag40, kOpaque},         {'d', 0, 72, 250, pkey::kHouseFlag37, kOpaque},
    {'e', 344, 0, 250, pkey::kHouseFlag41, kTheFade},
};
// Indices into the part table, back to front: c, d, e, b, a. Parts drawn later cover earlier ones
// where they overlap.
constexpr int kDrawOrder[CLayeredBackdrop::kPartCount] = {2, 3, 4, 1, 0};
constexpr int kPartE = 4;
constexpr char kTimeLetters[] = {'m', 'e', 'n'};
constexpr int kExtraX = 192, kExtraY = 280;

// For t = 200 the three kinds give 110, 255 and 55. Twice the fade keeps the old cell solid until
// about half way, so the background shows through less during the change.
int OutgoingAlpha(Outgoing outgoing, int t) {
  switch (outgoing) {
    case kTwiceTheFade: return std::min(255, 2 * (255 - t));
    case kTheFade: return std::min(255, 255 - t);
    default: return 255;
  }
}

// The result matters little to Load, which carries on after a failure so that one missing picture
// does not cost the others.
bool LoadPicture(CImage& picture, const std::string& file) {
  if (picture.LoadFile(file, false, false)) return true;
  DebugPrintf("CLayeredBackdrop::Load() 画像を読み込めない[%s]", file.c_str());
  return false;
}

// Whether the picture file fills the screen with opaque pixels: no alpha plane beside it and no
// fourth byte a pixel, so the loaded picture holds full alpha throughout. Read once per load.
bool IsOpaqueScreen(const std::string& file) {
  CImageFile picture;
  if (!picture.Open(file)) return false;
  int width = 0, height = 0;
  picture.GetSize(&width, &height);
  return picture.GetAlpha() == nullptr && picture.GetBitCount() != 32 && width >= 800 && height >= 600;
}

}  // namespace

bool CLayeredBackdrop::Load(int type) {
  std::fill(std::begin(m_Phases), std::end(m_Phases), 0);
  m_OpaqueBackground = false;
  if (type < kMorning || type > kNight) {
    DebugPrintf("CLayeredBackdrop::Load() 時間帯の番号が不正[%d]", type);
    return false;
  }
  const std::string time(1, kTimeLetters[type]);
  LoadPicture(m_Extra, "bg\\bg130e" + time + ".bmp");
  const std::string background = "bg\\bg13" + time + ".bmp";
  LoadPicture(m_Background, background);
  // The order of the tests matters: the file is opened a second time only if the picture was
  // created and has a Direct3D form.
  m_OpaqueBackground = m_Background.IsCreated() && m_Background.AsDirect3D() != nullptr && IsOpaqueScreen(background);
  for (int i = 0; i < kPartCount; ++i) {
    // Part e needs the extra letter because the plain name is taken: for the morning bg130em.bmp
    // is the extra picture and bg130emt.bmp is the part.
    const std::string suffix = i == kPartE ? time + "t" : time;
    LoadPicture(m_Parts[i], std::string("bg\\bg130") + kParts[i].letter + suffix + ".bmp");
    m_Cells[i].Init(&m_Parts[i], 3, 1);
  }
  return m_Background.IsCreated();
}

void CLayeredBackdrop::Release() {
  m_Background.Release();
  m_OpaqueBackground = false;
  for (int i = 0; i < kPartCount; ++i) {
    // The cells were set up with a pointer to the part's picture, so they are cleared before it is
    // released.
    m_Cells[i].Clear();
    m_Parts[i].Release();
  }
}

void CLayeredBackdrop::Update() {
  for (int i = 0; i < kPartCount; ++i) {
    m_Fades[i].Next();
    if (m_Fades[i].IsAtEnd()) {
      // The cell that has just reached full opacity becomes the outgoing one and the next starts
      // from 0, so the picture does not jump at the change.
      m_Phases[i] = (m_Phases[i] + 1) % 3;
      m_Fades[i].Set(0, 255, kParts[i].fadeFrames);
    }
  }
}

void CLayeredBackdrop::Draw() {
  m_Background.Draw(0, 0, 0xFFFFFFFFu);
  const CTalkCgGame* game = CTalkCgGame::Current();
  if (game == nullptr) return;
  const bool effects = game->AreEffectsOn();
  for (int i : kDrawOrder) {
    const Part& part = kParts[i];
    if (game->GetParam(part.param.category, part.param.index) == 0) continue;
    // The extra picture lies directly beneath part e and shares its parameter, so both appear and
    // vanish together.
    if (i == kPartE) m_Extra.Draw(kExtraX, kExtraY, 0xFFFFFFFFu);
    if (!effects) {
      m_Cells[i].DrawCell(0, 0, part.x, part.y, 0xFFFFFFFFu);
      continue;
    }
    const int t = m_Fades[i].GetValue();
    // The phase before the current one, with 0 wrapping round to 2.
    const int outgoing = m_Phases[i] == 0 ? 2 : m_Phases[i] - 1;
    m_Cells[i].DrawCell(outgoing, 0, part.x, part.y, talkcg::White(OutgoingAlpha(part.outgoing, t)));
    m_Cells[i].DrawCell(m_Phases[i], 0, part.x, part.y, talkcg::White(t));
  }
}
