// The sample game's screens as the game draws them: every figure, unit and button the game cuts
// from the sample pictures shows whole (nothing drawn over it, nor it over another) and inside
// the panel it is drawn on; the panel's own writing keeps off its edges, a mark between figures
// stands on their line, and figures written straight on a panel show nothing but their writing.
// The pieces are found in the frame by their pictures, wherever the game put them. With
// VELMORA_PLAY_OUTPUT set, each screen's frame is also written there as a PNG to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/picture/ImageFile.h"
#include "engine/scene/SceneManager.h"
#include "game/screens/OuterScreens.h"
#include "game/screens/options/ConfigScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/PlayDataKeys.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/ui/ConfirmDialog.h"
#include "game/shell/ui/ItemPopup.h"
#include "game/week/flow/SlidePanels.h"
#include "game/week/month/ReportScreen.h"
#include "game/week/scene/tests/support/InertMainGameScreen.h"
#include "platform/window/FrameDump.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;
// The writing of a figure or unit is at least as tall as the smallest figures a player reads.
constexpr int kReadable = 10;

// Pixels as 0x00RRGGBB, top row first; a frame also knows where each colour shows.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> at;
  std::unordered_map<uint32_t, std::vector<int>> where;

  void Index() {
    for (int i = 0; i < static_cast<int>(at.size()); ++i) where[at[static_cast<size_t>(i)]].push_back(i);
  }

  uint32_t Get(int x, int y) const { return at[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

Pixels ReadPicture(const std::string& path) {
  Pixels picture;
  CImageFile file;
  if (!file.Open(path)) return picture;
  picture.width = file.GetSize().cx;
  picture.height = file.GetSize().cy;
  const int bytes = file.GetBitCount() / 8;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = file.GetBits() + static_cast<size_t>(picture.height - 1 - y) * file.GetPitch() + x * bytes;
      picture.at.push_back(static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0]);
    }
  return picture;
}

// The back buffer of the game's screen after a frame.
Pixels ReadFrame(CGameMain& game) {
  Pixels frame;
  CScreenRenderer* renderer = game.GetRenderer();
  CD3DScreenRenderer* direct3D = renderer != nullptr ? renderer->AsDirect3D() : nullptr;
  IDirect3DSurface8* back = direct3D != nullptr ? direct3D->GetDevice()->GetBackBuffer() : nullptr;
  if (back == nullptr) return frame;
  D3DLOCKED_RECT locked{};
  if (back->LockRect(&locked, nullptr, 0) == D3D_OK) {
    frame.width = kScreenWidth;
    frame.height = kScreenHeight;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        frame.at.push_back(static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFFu);
    back->UnlockRect();
  }
  back->Release();
  frame.Index();
  return frame;
}

// One frame over black with draw() inside the scene, read back.
Pixels DrawnFrame(CGameMain& game, const std::function<void()>& draw) {
  CScreenRenderer* renderer = game.GetRenderer();
  if (renderer == nullptr || !renderer->Clear(0xFF000000) || !renderer->BeginScene()) return {};
  draw();
  renderer->EndScene();
  return ReadFrame(game);
}

// White writing: the ink every caption and figure of the set is written in.
bool Ink(uint32_t p) { return (p >> 16 & 255) >= 0xF0 && (p >> 8 & 255) >= 0xF0 && (p & 255) >= 0xF0; }

bool Near(uint32_t p, uint32_t q, int within) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(static_cast<int>(p >> shift & 255) - static_cast<int>(q >> shift & 255)) > within) return false;
  return true;
}

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool Meets(const Box& o) const { return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom(); }
};

// A cell of a picture the game cuts into columns x rows equal cells.
struct Cell {
  std::string path;
  int columns = 1, rows = 1;
  int column = 0, row = 0;
};

// Where a cell shows in the frame: its box, and how many of its pixels the frame does not show.
struct Shown {
  Box box;
  int hidden = 0;
};

class CellPicture {
 public:
  explicit CellPicture(const Cell& cell) : m_Sheet(ReadPicture(cell.path)) {
    if (m_Sheet.at.empty()) return;
    m_Width = m_Sheet.width / cell.columns;
    m_Height = m_Sheet.height / cell.rows;
    m_Left = cell.column * m_Width;
    m_Top = cell.row * m_Height;
  }
  bool IsOpen() const { return m_Width > 0 && m_Height > 0; }
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  uint32_t Get(int x, int y) const { return m_Sheet.Get(m_Left + x, m_Top + y); }

  // Every place the frame shows the cell, whole or in good part: at least the share of its
  // telling pixels (those unlike its commonest colour: edges, shading, writing) and of its
  // writing where they belong (a panel shows less, under its pieces). Places that overlap a
  // better one are the same showing.
  std::vector<Shown> FindIn(const Pixels& frame, double least = 0.7) const {
    const int w = m_Width, h = m_Height;
    std::map<uint32_t, int> counts;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ++counts[Get(x, y)];
    const uint32_t common =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    std::vector<std::pair<int, int>> telling, ink;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (Get(x, y) != common) telling.push_back({x, y});
        if (Ink(Get(x, y))) ink.push_back({x, y});
      }
    if (telling.empty()) return {};
    auto spread = [](const std::vector<std::pair<int, int>>& from, size_t most) {
      std::vector<std::pair<int, int>> out;
      for (size_t i = 0; i < from.size(); i += std::max<size_t>(1, from.size() / most)) out.push_back(from[i]);
      return out;
    };
    const std::vector<std::pair<int, int>> probes = spread(telling, 8), samples = spread(telling, 300),
                                           inkSamples = spread(ink, 100);
    auto share = [&](const std::vector<std::pair<int, int>>& points, int x, int y) {
      int matched = 0;
      for (const auto& [px, py] : points) matched += Shows(frame, x + px, y + py, Get(px, py));
      return points.empty() ? 1.0 : static_cast<double>(matched) / static_cast<double>(points.size());
    };
    // Candidates: where a probe's colour shows, the cell placed so that the probe lies there.
    std::vector<bool> tried(static_cast<size_t>(frame.width + w) * static_cast<size_t>(frame.height + h));
    std::vector<std::pair<double, std::pair<int, int>>> scored;
    for (const auto& [px, py] : probes) {
      auto found = frame.where.find(Get(px, py));
      if (found == frame.where.end()) continue;
      for (int i : found->second) {
        const int x = i % frame.width - px, y = i / frame.width - py;
        if (x <= -w || y <= -h) continue;
        const size_t key = static_cast<size_t>(y + h) * static_cast<size_t>(frame.width + w) + static_cast<size_t>(x + w);
        if (key >= tried.size() || tried[key]) continue;
        tried[key] = true;
        if (share(probes, x, y) < 0.5) continue;
        const double told = share(samples, x, y);
        if (told >= least && share(inkSamples, x, y) >= least) scored.push_back({-told, {x, y}});
      }
    }
    std::sort(scored.begin(), scored.end());
    std::vector<Shown> shown;
    for (const auto& [score, at] : scored) {
      const Box box{at.first, at.second, w, h};
      if (std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.box.Meets(box); })) continue;
      // The best place near it, pixel for pixel.
      Shown best{box, Hidden(frame, box)};
      for (int dy = -1; dy <= 1 && best.hidden > 0; ++dy)
        for (int dx = -1; dx <= 1 && best.hidden > 0; ++dx) {
          const Box near{box.x + dx, box.y + dy, w, h};
          const int hidden = Hidden(frame, near);
          if (hidden < best.hidden) best = {near, hidden};
        }
      if (std::none_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.box.Meets(best.box); }))
        shown.push_back(best);
    }
    return shown;
  }

  // The rows and columns of the cell's white writing, relative to the cell (width 0: none).
  Box Writing() const {
    int left = m_Width, top = m_Height, right = -1, bottom = -1;
    for (int y = 0; y < m_Height; ++y)
      for (int x = 0; x < m_Width; ++x)
        if (Ink(Get(x, y))) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                            bottom = std::max(bottom, y);
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }

 private:
  static bool Shows(const Pixels& frame, int x, int y, uint32_t p) {
    return frame.Inside(x, y) && Near(frame.Get(x, y), p, 2);
  }
  int Hidden(const Pixels& frame, const Box& box) const {
    int hidden = 0;
    for (int y = 0; y < box.height; ++y)
      for (int x = 0; x < box.width; ++x) hidden += !Shows(frame, box.x + x, box.y + y, Get(x, y));
    return hidden;
  }

  Pixels m_Sheet;
  int m_Width = 0, m_Height = 0, m_Left = 0, m_Top = 0;
};

// A piece the game draws on the panel: its cell and how often the screen shows it (0: any
// number of times).
struct Piece {
  Cell cell;
  int times = 1;
};

// One screen as the game draws it over the sample pictures.
struct Screen {
  const char* name;
  std::function<Pixels(CGameMain&)> draw;
  Cell panel;
  // The edge of the panel's picture that pieces keep inside, and its writing off.
  int border = 2;
  std::vector<Piece> pieces;
  // Figures of one line in their order, with the panel's own marks between them.
  std::vector<Cell> line;
  // Pieces written straight on the panel's shade, with no tile of their own.
  std::vector<Cell> plain;
};

// Data the report shows: June of the first year, work 1234, 20 points onto a total of 40 (the
// rank goes from 新入り to 見習い), 500 in hand.
void ReportMonth(CPlayData& data) {
  data.SetInt(pd::kYear, 1);
  data.SetInt(pd::kMonth, 6);
  data.SetInt(pd::kWeek, 4);
  data.SetInt(pd::kWorkAmount, 1234);
  data.SetInt(pd::kPendingPoints, 20);
  data.SetInt(pd::kRankPoints, 40);
  data.SetInt(pd::kMoney, 500);
}

// The report resumed at a saved phase, as a loaded game resumes it, and run up to the phase whose
// picture is drawn (without its Start, which needs the talk scene and loads only the page's
// arrow; the card shows the same arrow beside the same badges).
std::function<Pixels(CGameMain&)> ReportAt(int saved, int drawn) {
  return [=](CGameMain& game) {
    CInertMainGameScreen owner;
    ReportMonth(owner.data);
    owner.data.SetInt(pd::kReportPhase, saved);
    CReportScreen report;
    report.SetOwner(&owner);
    report.LoadState(&owner.data);
    for (int i = 0; i < 200 && report.GetPhase() != drawn; ++i) report.Update();
    EXPECT_EQ(report.GetPhase(), drawn);
    return DrawnFrame(game, [&] { report.Draw(); });
  };
}

std::function<Pixels(CGameMain&)> Question(int kind) {
  return [=](CGameMain& game) {
    CConfirmDialog dialog;
    dialog.SetKind(kind);
    dialog.SetOpen();
    return DrawnFrame(game, [&] { dialog.Draw(); });
  };
}

// Frames of the game until its scene has settled, then one more read back.
Pixels SettledFrame(CGameMain& game) {
  for (int i = 0; i < 60; ++i) gametest::Frame(game);
  return ReadFrame(game);
}

Cell Digit(int d) { return {"obj\\p001_000.bmp", 14, 1, d, 0}; }
Cell Sheet(const char* path, int columns, int column) { return {path, columns, 1, column, 0}; }

// The save screen's slots that hold a game: their units and figures.
std::vector<Piece> SlotFigures() {
  std::vector<Piece> pieces;
  for (int unit = 0; unit < 5; ++unit) pieces.push_back({Sheet("obj\\c000_010.bmp", 5, unit), 0});
  for (int d : {0, 1, 2, 4}) pieces.push_back({Sheet("obj\\c000_009.bmp", 10, d), 0});
  return pieces;
}

// GCC 12 at -O3 takes the panels' names in this long list of cases for uninitialised when it
// copies them out of the list; they are all set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::vector<Screen> Screens() {
  const Cell unitSign = Digit(12);
  std::vector<Screen> screens = {
      {"the report's first page: June's work 1234 at the rate 3",
       ReportAt(7, 11),
       {"obj\\r000_000.bmp"},
       2,
       {{Digit(1)}, {Digit(2)}, {Digit(3), 2}, {Digit(4)}, {unitSign, 2},
        {Sheet("obj\\r000_002.bmp", 6, 0)}, {Sheet("obj\\r000_002.bmp", 6, 1)},
        {Sheet("obj\\r000_001.bmp", 10, 1)}, {Sheet("obj\\r000_001.bmp", 10, 6)}},
       {},
       {}},
      {"the report's second page: 20 points, total 60, earnings 3702, money 4202",
       ReportAt(25, 29),
       {"obj\\r000_000.bmp"},
       2,
       {{Digit(0), 4}, {Digit(2), 4}, {Digit(3)}, {Digit(4)}, {Digit(6)}, {Digit(7)}, {unitSign, 0},
        {Sheet("obj\\r000_002.bmp", 6, 2)}, {Sheet("obj\\r000_002.bmp", 6, 3)}, {Sheet("obj\\r000_002.bmp", 6, 4)},
        {Sheet("obj\\r000_002.bmp", 6, 5)}, {Sheet("obj\\r000_003.bmp", 2, 1)}, {Sheet("obj\\r000_004.bmp", 6, 0)},
        {Sheet("obj\\r000_004.bmp", 6, 1)}},
       {},
       {}},
      {"the rank card: from 新入り to 見習い, rate 02 to 03, action points 10 to 14, 240 to go",
       ReportAt(18, 20),
       {"obj\\r000_006.bmp"},
       2,
       {{{"obj\\r000_007.bmp"}}, {Sheet("obj\\r000_008.bmp", 3, 0)}, {Sheet("obj\\r000_008.bmp", 3, 1)},
        {Sheet("obj\\r000_008.bmp", 3, 2)}, {{"obj\\r000_005.bmp"}}, {{"obj\\r000_009.bmp"}, 2},
        {Sheet("obj\\r000_004.bmp", 6, 0)}, {Sheet("obj\\r000_004.bmp", 6, 1)}, {Digit(0), 4}, {Digit(1), 2},
        {Digit(2), 2}, {Digit(3)}, {Digit(4), 2}},
       {},
       {}},
      {"the options' link page: version 1.02",
       [](CGameMain& game) {
         game.ChangeScene(OuterSceneType::kConfig, kNoTransition);
         gametest::Frame(game);
         auto* options = gametest::CurrentScene<CConfigScene>(game);
         EXPECT_NE(options, nullptr);
         if (options != nullptr) options->OpenPage(5);
         return SettledFrame(game);
       },
       {"obj\\c000_033.bmp"},
       2,
       {{Sheet("obj\\c000_038.bmp", 11, 1)}, {Sheet("obj\\c000_038.bmp", 11, 0)}, {Sheet("obj\\c000_038.bmp", 11, 2)},
        {{"obj\\c000_039.bmp", 1, 3}}},
       {Sheet("obj\\c000_038.bmp", 11, 1), Sheet("obj\\c000_038.bmp", 11, 0), Sheet("obj\\c000_038.bmp", 11, 2)},
       {}},
      {"the date panel of the report: June of the first year, fourth week",
       [](CGameMain& game) {
         CPlayData calendar;
         calendar.SetInt(pd::kYear, 1);
         calendar.SetInt(pd::kMonth, 6);
         calendar.SetInt(pd::kWeek, 4);
         CSlidePanels panels(&calendar);
         panels.Show(20);
         for (int i = 0; i < 40; ++i) panels.Tick();
         return DrawnFrame(game, [&] { panels.Draw(); });
       },
       {"obj\\e000_000.bmp"},
       2,
       {{Sheet("obj\\e000_001.bmp", 12, 0)}, {Sheet("obj\\e000_001.bmp", 12, 5)}, {Sheet("obj\\e000_001.bmp", 12, 3)},
        {{"obj\\e000_002.bmp"}}, {{"obj\\e000_003.bmp"}}, {{"obj\\e000_004.bmp"}}},
       {},
       {Sheet("obj\\e000_001.bmp", 12, 0), Sheet("obj\\e000_001.bmp", 12, 5), Sheet("obj\\e000_001.bmp", 12, 3)}},
      {"the load screen with the sample saves",
       [](CGameMain& game) {
         game.AddMainScreenUser();
         game.ChangeScene(OuterSceneType::kLoad, kNoTransition);
         return SettledFrame(game);
       },
       {},
       0,
       SlotFigures(),
       {},
       {}},
  };
  // Every kind of the confirmation: its question box and its yes and no.
  const struct {
    int kind;
    const char *box, *buttons;
  } kQuestions[] = {{1, "obj\\b000_009.bmp", "obj\\b000_011.bmp"}, {2, "obj\\b000_010.bmp", "obj\\b000_011.bmp"},
                    {3, "obj\\f000_007.bmp", "obj\\b000_011.bmp"}, {4, "obj\\p000_003.bmp", "obj\\b000_011.bmp"},
                    {5, "obj\\p000_004.bmp", "obj\\b000_011.bmp"}, {6, "obj\\c000_014.bmp", "obj\\c000_015.bmp"},
                    {7, "obj\\s000_005.bmp", "obj\\s000_006.bmp"}, {8, "obj\\t001_000.bmp", "obj\\b000_011.bmp"}};
  for (const auto& q : kQuestions)
    screens.push_back(
        {q.box, Question(q.kind), {q.box}, 2, {{{q.buttons, 2, 5, 0, 0}}, {{q.buttons, 2, 5, 1, 0}}}, {}, {}});
  // The popups that show what an action costs, with their items (and close button) and the small
  // digits of the cost.
  const struct {
    int layout;
    const char* panel;
    std::vector<int> items;
    bool close;
    std::vector<std::pair<int, int>> digits;  // digit, times
  } kPopups[] = {{0, "obj\\h001_016.bmp", {0, 1}, false, {{8, 1}}},
                 {1, "obj\\h001_017.bmp", {2, 3, 4, 5}, true, {{6, 1}}},
                 {3, "obj\\h001_019.bmp", {2, 3, 4, 5}, true, {{6, 1}}},
                 {4, "obj\\h001_020.bmp", {8, 1}, false, {{5, 1}}},
                 {5, "obj\\h001_021.bmp", {9, 1}, false, {{1, 1}, {0, 2}}},
                 {7, "obj\\h001_023.bmp", {13, 1}, false, {{2, 1}}}};
  for (const auto& popup : kPopups) {
    Screen screen{popup.panel,
                  [layout = popup.layout](CGameMain& game) {
                    CItemPopup items;
                    items.SetLayout(layout);
                    items.SetOpen();
                    return DrawnFrame(game, [&] { items.Draw(); });
                  },
                  {popup.panel},
                  2,
                  {},
                  {},
                  {}};
    for (int item : popup.items) screen.pieces.push_back({{"obj\\h002_000.bmp", 18, 5, item, 0}});
    if (popup.close) screen.pieces.push_back({{"obj\\h002_001.bmp", 1, 5, 0, 0}});
    for (const auto& [digit, times] : popup.digits) screen.pieces.push_back({Sheet("obj\\c000_038.bmp", 11, digit), times});
    screens.push_back(screen);
  }
  return screens;
}
#pragma GCC diagnostic pop

void DumpFrame(const std::string& name, const Pixels& frame) {
  const char* folder = std::getenv("VELMORA_PLAY_OUTPUT");
  if (folder == nullptr || frame.at.empty()) return;
  std::string file;
  for (char c : name.substr(0, 24))
    file += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '-';
  platform::windowing::WriteFrameDump(std::string(folder) + "/layout-" + file + ".png", frame.at, frame.width,
                                      frame.height);
}

std::string Name(const Cell& cell) {
  return cell.path + " cell " + std::to_string(cell.column) + "," + std::to_string(cell.row);
}

// Checks one screen's frame; the failures name the piece and where it shows.
void CheckScreen(const Screen& screen, const Pixels& frame) {
  SCOPED_TRACE(screen.name);
  ASSERT_FALSE(frame.at.empty());
  // Where the pieces must stay: inside the panel's edge, or on the screen.
  Box inside{0, 0, frame.width, frame.height};
  if (!screen.panel.path.empty()) {
    CellPicture panel(screen.panel);
    ASSERT_TRUE(panel.IsOpen()) << screen.panel.path;
    const std::vector<Shown> panels = panel.FindIn(frame, 0.5);
    ASSERT_EQ(panels.size(), 1u) << screen.panel.path << " shows once";
    const Box on = panels[0].box;
    const int b = screen.border;
    inside = {on.x + b, on.y + b, on.width - 2 * b, on.height - 2 * b};
    // The panel's own writing keeps off its sides, where the pieces' figures end.
    const Box writing = panel.Writing();
    if (writing.width > 0) {
      EXPECT_GE(writing.x, b + 4) << screen.panel.path << ": its writing at its left edge";
      EXPECT_LE(writing.Right(), on.width - b - 4) << screen.panel.path << ": its writing at its right edge";
    }
    // Pieces written straight on the panel show its shade round their writing, and nothing else.
    const uint32_t shade = panel.Get(panel.Width() / 2, b + 1);
    for (const Cell& cell : screen.plain) {
      CellPicture picture(cell);
      int blots = 0;
      for (const Shown& s : picture.FindIn(frame))
        for (int y = 0; y < picture.Height(); ++y)
          for (int x = 0; x < picture.Width(); ++x) {
            bool nearInk = false;
            for (int dy = -3; dy <= 3 && !nearInk; ++dy)
              for (int dx = -3; dx <= 3 && !nearInk; ++dx)
                nearInk = x + dx >= 0 && y + dy >= 0 && x + dx < picture.Width() && y + dy < picture.Height() &&
                          Ink(picture.Get(x + dx, y + dy));
            if (!nearInk && !Near(frame.Get(s.box.x + x, s.box.y + y), shade, 16)) ++blots;
          }
      EXPECT_EQ(blots, 0) << Name(cell) << ": pixels away from its writing unlike the panel's shade";
    }
  }
  // Each piece shows whole, inside, and clear of the pieces of other pictures.
  std::vector<std::pair<std::string, Box>> placed;
  for (const Piece& piece : screen.pieces) {
    CellPicture picture(piece.cell);
    ASSERT_TRUE(picture.IsOpen()) << Name(piece.cell);
    EXPECT_GE(picture.Writing().height, kReadable) << Name(piece.cell) << ": its writing too small to read";
    const std::vector<Shown> shown = picture.FindIn(frame);
    if (piece.times > 0)
      EXPECT_EQ(static_cast<int>(shown.size()), piece.times) << Name(piece.cell) << ": times shown, whole or in part";
    else
      EXPECT_FALSE(shown.empty()) << Name(piece.cell) << " is shown";
    for (const Shown& s : shown) {
      const std::string at = Name(piece.cell) + " at " + std::to_string(s.box.x) + "," + std::to_string(s.box.y);
      EXPECT_EQ(s.hidden, 0) << at << ": pixels covered or off the screen";
      EXPECT_TRUE(s.box.x >= inside.x && s.box.y >= inside.y && s.box.Right() <= inside.Right() &&
                  s.box.Bottom() <= inside.Bottom())
          << at << " leaves the panel's inside " << inside.x << "," << inside.y << " to " << inside.Right() << ","
          << inside.Bottom();
      const Box apart{s.box.x - 2, s.box.y - 2, s.box.width + 4, s.box.height + 4};
      for (const auto& [other, box] : placed)
        if (other.substr(0, other.find(' ')) != piece.cell.path && apart.Meets(box))
          ADD_FAILURE() << at << " touches or covers " << other << " at " << box.x << "," << box.y;
      placed.push_back({Name(piece.cell), s.box});
    }
  }
  // Marks between the figures of a line stand on the line: no writing between the first and the
  // last figure above or below the figures' own.
  if (!screen.line.empty()) {
    std::vector<Box> figures;
    int top = kScreenHeight, bottom = 0;
    for (const Cell& cell : screen.line) {
      CellPicture picture(cell);
      const std::vector<Shown> shown = picture.FindIn(frame);
      ASSERT_EQ(shown.size(), 1u) << Name(cell);
      const Box ink = picture.Writing();
      ASSERT_GT(ink.width, 0) << Name(cell) << " is written";
      figures.push_back({shown[0].box.x + ink.x, shown[0].box.y + ink.y, ink.width, ink.height});
      top = std::min(top, figures.back().y);
      bottom = std::max(bottom, figures.back().Bottom());
    }
    std::sort(figures.begin(), figures.end(), [](const Box& a, const Box& c) { return a.x < c.x; });
    int off = 0;
    for (size_t i = 0; i + 1 < figures.size(); ++i)
      for (int y = top - 16; y < bottom + 16; ++y)
        for (int x = figures[i].Right(); x < figures[i + 1].x; ++x)
          off += frame.Inside(x, y) && Ink(frame.Get(x, y)) && (y < top || y >= bottom);
    EXPECT_EQ(off, 0) << "pixels of writing between the figures off their rows " << top << " to " << bottom;
  }
}

class ScreenLayout : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sampledata::WriteSampleGame(dir_.Path())); }
  testsupport::TempDir dir_;
};

TEST_F(ScreenLayout, FiguresUnitsAndButtonsStayWholeOnTheirPanels) {
  RegisterOuterScreens();
  const std::vector<Screen> screens = Screens();
  std::vector<Pixels> frames;
  gametest::RunWithGame([&](CGameMain& game) {
    for (const Screen& screen : screens) {
      game.GetSceneManager()->Reset();
      frames.push_back(screen.draw(game));
    }
    game.GetSceneManager()->Reset();
    game.GetConfig()->SetAutoSave(false);
  });
  ASSERT_EQ(frames.size(), screens.size());
  for (size_t i = 0; i < screens.size(); ++i) {
    DumpFrame(screens[i].name, frames[i]);
    CheckScreen(screens[i], frames[i]);
  }
}

}  // namespace
