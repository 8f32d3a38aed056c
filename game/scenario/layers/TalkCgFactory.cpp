/*
 * Turns a kind number into a new layer through a table of maker functions, and deletes the layers
 * handed back.
 */
#include "game/scenario/layers/TalkCgFactory.h"

#include "game/scenario/layers/TalkCgAnime.h"
#include "game/scenario/layers/TalkCgBackdrop.h"
#include "game/scenario/layers/TalkCgFill.h"
#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/TalkCgNoise.h"

namespace {

template <class Layer>
CSceneObject* Make() {
  return new Layer;
}

// Indexed by kind number.
CSceneObject* (*const kMakers[])() = {Make<CTalkCgImage>, Make<CTalkCgAnime>, Make<CTalkCgFill>,
                                      Make<CTalkCgNoise>, Make<CTalkCgBackdrop>};

}  // namespace

CSceneObject* CTalkCgFactory::Create(int kind) {
  // The check guards the table index: kinds 0 to 4 pass, while -1 or 5 gives null.
  if (kind < 0 || kind >= static_cast<int>(std::size(kMakers))) return nullptr;
  return kMakers[kind]();
}

void CTalkCgFactory::Destroy(CSceneObject* layer) { delete layer; }
