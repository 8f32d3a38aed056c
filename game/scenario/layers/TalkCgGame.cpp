/*
 * Answers the layers' questions about settings and parameters through a view chosen per thread:
 * the installed one first, otherwise one built afresh from the game object at each lookup.
 */
#include "game/scenario/layers/TalkCgGame.h"

#include "engine/foundation/app/AppManager.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/ParamBlock.h"

namespace {
thread_local const CTalkCgGame* t_Installed = nullptr;
thread_local CTalkCgGame t_OfGame(nullptr, nullptr);
}  // namespace

CTalkCgGame CTalkCgGame::Of(CGameMain* game) {
  if (game == nullptr) return CTalkCgGame(nullptr, nullptr);
  CMainGameScreen* screen = game->GetMainGameScreen();
  // Without a main game screen the parameters stay null, and GetParam then answers 0.
  return CTalkCgGame(game->GetConfig(), screen != nullptr ? &screen->GetPlayData()->params : nullptr);
}

const CTalkCgGame* CTalkCgGame::Current() {
  if (t_Installed != nullptr) return t_Installed;
  auto* game = dynamic_cast<CGameMain*>(CAppManager::GetGameHost(0));
  if (game == nullptr) return nullptr;
  // Each thread has a single slot, so a later lookup overwrites the view an earlier one returned.
  t_OfGame = Of(game);
  return &t_OfGame;
}

bool CTalkCgGame::AreEffectsOn() const { return m_Config == nullptr || m_Config->m_Effects != 0; }

int32_t CTalkCgGame::GetParam(int category, int index) const {
  return m_Params != nullptr ? m_Params->Get(category, index) : 0;
}

CTalkCgGameScope::CTalkCgGameScope(const CTalkCgGame* view) : m_Previous(t_Installed) { t_Installed = view; }

// Putting the previous view back lets scopes nest, provided they end in reverse order.
CTalkCgGameScope::~CTalkCgGameScope() { t_Installed = m_Previous; }
