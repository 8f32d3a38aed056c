/*
 * Default hooks that do nothing, for scenes with no progress to save.
 */
#include "game/week/scene/GameScene.h"

CGameScene::~CGameScene() = default;

void CGameScene::SaveState(CPlayData*) {}

void CGameScene::LoadState(CPlayData*) {}

void CGameScene::Refresh() {}
