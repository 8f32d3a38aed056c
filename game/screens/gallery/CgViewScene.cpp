/*
 * Shows the seen rows of the shared list one at a time: the first seen row at the start, the next
 * one on each decide press, wrapping at the end, until cancel pops the scene. ShowPicture rebuilds
 * the picture, its layers and their positions, and Draw paints the layers in list order, so later
 * ones cover earlier ones.
 */
#include "game/screens/gallery/CgViewScene.h"

#include "game/screens/gallery/CgGalleryScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/BackgroundTables.h"

CCgViewScene::~CCgViewScene() = default;

void CCgViewScene::Start() {
  const std::vector<CCgPictureRow>& rows = SharedViewerRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].seen) {
      ShowPicture(static_cast<int>(i));
      return;
    }
}

// Both lists go together because Draw looks up a layer's position by the layer's index.
void CCgViewScene::ClearLayers() {
  m_Layers.clear();
  m_Positions.clear();
}

void CCgViewScene::ShowPicture(int row) {
  ClearLayers();
  const std::vector<CCgPictureRow>& rows = SharedViewerRows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  m_Shown = row;
  const CCgPictureRow& r = rows[static_cast<size_t>(row)];
  m_Picture.Release();
  m_Picture.LoadFile(r.picture, false, false);
  for (const std::string& file : r.layers) {
    auto layer = std::make_unique<CImage>();
    if (!layer->LoadFile(file, false, false)) layer->Create(800, 600, false);
    int x = CSuperimposeTable::kMissing, y = CSuperimposeTable::kMissing;
    CSuperimposeTable::Find(file, &x, &y);
    m_Layers.push_back(std::move(layer));
    m_Positions.emplace_back(x, y);
  }
}

void CCgViewScene::Update() {
  if (m_Game->IsSceneBusy()) return;
  const std::vector<CCgPictureRow>& rows = SharedViewerRows();
  // A negative m_Shown means no row was ever shown, so there is nothing to step from.
  if (m_Game->IsDecidePressed() && m_Shown >= 0) {
    const int count = static_cast<int>(rows.size());
    // The gallery opens only cells with a seen row, so the search ends at the latest on the
    // shown row itself.
    for (int step = 1; step <= count; ++step) {
      // Wraps past the end: with 4 rows and row 2 shown, the steps try 3, 0, 1 and then 2 again.
      const int next = (m_Shown + step) % count;
      if (rows[static_cast<size_t>(next)].seen) {
        ShowPicture(next);
        break;
      }
    }
  }
  if (m_Game->IsCancelPressed()) {
    m_Game->PlayCancelSe();
    m_Game->PopScene(SceneTransition{1, 10});
  }
}

void CCgViewScene::Draw() {
  ClearScreenBlack();
  if (m_Picture.IsCreated()) m_Picture.Draw(0, 0, 0xFFFFFFFFu);
  for (size_t i = 0; i < m_Layers.size(); ++i)
    if (m_Layers[i]->IsCreated()) m_Layers[i]->Draw(m_Positions[i].first, m_Positions[i].second, 0xFFFFFFFFu);
}
