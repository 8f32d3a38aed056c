// What the picture layers read of the running game: the settings' effects switch (off, the
// noise, the frame animation, the backdrop's parts and the quake stand still) and the
// play-through's parameters that gate the backdrop's parts. Layers look it up each frame on their
// own thread: the game object there, unless a view was installed in its place.
#pragma once

#include <cstdint>

class CConfigData;
class CGameMain;
class CParamBlock;

class CTalkCgGame {
 public:
  CTalkCgGame(const CConfigData* config, const CParamBlock* params) : m_Config(config), m_Params(params) {}

  // The game object's settings and the main game screen's parameters.
  static CTalkCgGame Of(CGameMain* game);
  // The calling thread's view; null when it has neither an installed view nor a game object.
  static const CTalkCgGame* Current();

  // On without settings.
  bool AreEffectsOn() const;
  // 0 without parameters.
  int32_t GetParam(int category, int index) const;

 private:
  const CConfigData* m_Config;
  const CParamBlock* m_Params;
};

// Installs a view for the calling thread while it lives, in place of its game object.
class CTalkCgGameScope {
 public:
  explicit CTalkCgGameScope(const CTalkCgGame* view);
  ~CTalkCgGameScope();
  CTalkCgGameScope(const CTalkCgGameScope&) = delete;
  CTalkCgGameScope& operator=(const CTalkCgGameScope&) = delete;

 private:
  const CTalkCgGame* m_Previous;
};
