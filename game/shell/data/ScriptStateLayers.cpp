// The picture layer records of the talk scene's state.
#include <algorithm>

#include "game/shell/data/SaveData.h"

namespace {

// Builds the talk scene's layer records: each typed recorder gets its record here, then fills in
// only the fields its kind needs. A key already listed keeps its place in the vector, while a new
// key goes to the end.
TalkCgLayerRecord& Take(std::vector<std::unique_ptr<TalkCgLayerRecord>>& layers, int key, int kind) {
  TalkCgLayerRecord* record = nullptr;
  for (const auto& layer : layers)
    if (layer->key == key) {
      record = layer.get();
      break;
    }
  if (record == nullptr) record = layers.emplace_back(std::make_unique<TalkCgLayerRecord>()).get();
  // Must come before the writes below, which it would wipe; it also drops the earlier picture's
  // leftovers, so alpha returns to 256.
  record->Reset();
  record->inUse = 1;
  record->key = key;
  record->kind = kind;
  return *record;
}

}  // namespace

// The pointer survives later additions, since the vector holds owning pointers, but not the
// record's removal.
TalkCgLayerRecord* CScriptState::FindLayerRecord(int key) {
  for (const auto& layer : layers)
    if (layer->key == key) return layer.get();
  return nullptr;
}

TalkCgLayerRecord& CScriptState::RecordImageLayer(int key, const std::string& file) {
  TalkCgLayerRecord& record = Take(layers, key, 0);
  record.file = file;
  return record;
}

TalkCgLayerRecord& CScriptState::RecordAnimeLayer(int key, const std::string& file, int frameCount, int frameWait,
                                                  bool crossFade) {
  TalkCgLayerRecord& record = Take(layers, key, 1);
  record.file = file;
  record.frameCount = frameCount;
  record.frameWait = frameWait;
  record.crossFade = crossFade ? 1 : 0;
  return record;
}

TalkCgLayerRecord& CScriptState::RecordColorLayer(int key, uint32_t colour) {
  TalkCgLayerRecord& record = Take(layers, key, 2);
  // Keeps the bits: 0xFF000000 is stored as -16777216.
  record.colour = static_cast<int32_t>(colour);
  return record;
}

TalkCgLayerRecord& CScriptState::RecordNoiseLayer(int key) { return Take(layers, key, 3); }

TalkCgLayerRecord& CScriptState::RecordBackdropLayer(int key, int type) {
  TalkCgLayerRecord& record = Take(layers, key, 4);
  record.backdropType = type;
  return record;
}

void CScriptState::RemoveLayerRecord(int key) {
  // Destroys the record and closes the gap in order; an unknown key changes nothing.
  std::erase_if(layers, [key](const auto& layer) { return layer->key == key; });
}
