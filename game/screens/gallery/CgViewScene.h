// The picture viewer: the seen rows of the cell the gallery opened, full screen, one after the
// other on each decide input; each row's layers stand where cfg\super_sc.txt puts them.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/graphics/Image.h"
#include "game/shell/Scene.h"

class CCgViewScene : public CScene {
 public:
  ~CCgViewScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;

  // The row's picture with its layers; a layer that cannot be read is an empty 800x600 image.
  void ShowPicture(int row);
  void ClearLayers();

  // The shown row, -1 before any (tests).
  int GetShownRow() const { return m_Shown; }
  size_t GetLayerCount() const { return m_Layers.size(); }
  std::pair<int, int> GetLayerPosition(size_t layer) const { return m_Positions[layer]; }

 private:
  CImage m_Picture;
  std::vector<std::unique_ptr<CImage>> m_Layers;
  std::vector<std::pair<int, int>> m_Positions;
  int m_Shown = -1;
};
