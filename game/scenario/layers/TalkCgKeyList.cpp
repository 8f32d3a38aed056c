#include "game/scenario/layers/TalkCgKeyList.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"

namespace {

constexpr float kScaleUnit = 65535.0f;
constexpr float kInverseScaleUnit = 1.0f / 65535.0f;
constexpr int kFieldCount = 8;

enum Centres { kNoCentre, kCentreX, kCentreY, kCentreXY };

struct Grammar {
  const char* name;
  int32_t type;
  bool relative;
  bool real;  // the value is a scale factor
  Centres centres;
};

// Fields after the name: the value, the centres the row has, the start frame, the frame count
// and the curve.
const Grammar kGrammar[] = {
    {"pos_x", CTalkCgKeyList::kPositionX, false, false, kNoCentre},
    {"pos_y", CTalkCgKeyList::kPositionY, false, false, kNoCentre},
    {"rotate", CTalkCgKeyList::kRotation, false, false, kCentreXY},
    {"bright", CTalkCgKeyList::kAlpha, false, false, kNoCentre},
    {"scale", CTalkCgKeyList::kScale, false, true, kCentreXY},
    {"scale_x", CTalkCgKeyList::kScaleX, false, true, kCentreX},
    {"scale_y", CTalkCgKeyList::kScaleY, false, true, kCentreY},
    {"relative_pos_x", CTalkCgKeyList::kPositionX, true, false, kNoCentre},
    {"relative_pos_y", CTalkCgKeyList::kPositionY, true, false, kNoCentre},
    {"relative_rotate", CTalkCgKeyList::kRotation, true, false, kCentreXY},
    {"relative_bright", CTalkCgKeyList::kAlpha, true, false, kNoCentre},
    {"relative_scale", CTalkCgKeyList::kScale, true, true, kCentreXY},
    {"relative_scale_x", CTalkCgKeyList::kScaleX, true, true, kCentreX},
    {"relative_scale_y", CTalkCgKeyList::kScaleY, true, true, kCentreY},
};

const Grammar* FindGrammar(const std::string& name) {
  for (const Grammar& row : kGrammar)
    if (name == row.name) return &row;
  return nullptr;
}

// The integer reader's rules (leading digits, 0 when there are none), refusing what an int
// cannot hold instead of wrapping it.
bool ReadInt(const std::string& field, int64_t* out) {
  errno = 0;
  long long value = std::strtoll(field.c_str(), nullptr, 10);
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  *out = value;
  return true;
}

bool ReadReal(const std::string& field, float* out) {
  float value = StringToFloat(field.c_str());
  if (!std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool ReadCentre(const std::string& field, int size, int64_t* out) {
  if (field == "center") {
    *out = size / 2;
    return true;
  }
  return ReadInt(field, out);
}

// The interpolator's integer form of a factor, truncated; out of range when an int cannot hold it.
int64_t ScaleToInt(float factor) {
  float scaled = factor * kScaleUnit;
  if (!(std::fabs(scaled) < 2147483648.0f)) return INT64_MAX;
  return static_cast<int64_t>(scaled);
}

bool FitsInt(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

std::unique_ptr<IInterpolator> MakeCurve(const std::string& name) {
  if (name == "quadratic") return std::make_unique<CAccelInterpolator>();
  // "bezier" names a curve no version ever had; it runs straight rather than with none.
  return std::make_unique<CLinearInterpolator>();
}

// The end of the line starting at `at`, read as the table reader does: a Shift-JIS lead byte
// always takes the byte after it, even a line feed.
size_t LineEnd(const std::string& text, size_t at) {
  while (at < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (IsSjisLeadByte(c)) {
      at += 2;
      continue;
    }
    if (c == '\n') return at;
    ++at;
  }
  return text.size();
}

int64_t KeyEnd(const CTalkCgKeyList::Key& key) {
  return static_cast<int64_t>(key.start) + key.interpolator->GetSteps();
}

}  // namespace

TalkCgKeyResult CTalkCgKeyList::Parse(CTalkCgLayer& layer, const std::string& text, const char* owner) {
  Clear(layer);
  TalkCgKeyResult run;
  run.position = layer.GetPosition();
  run.alpha = layer.GetAlpha();
  layer.GetScale(&run.scaleX, &run.scaleY, &run.scaleCentre);
  layer.GetRotation(&run.angle, &run.rotationCentre);
  const SIZE size = layer.GetSize();

  CCsvReader reader;
  std::string fields[kFieldCount];
  int lineNumber = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = LineEnd(text, at);
    const size_t length = std::min(end, text.size()) - at;
    const char* line = text.data() + at;
    at = end + 1;
    ++lineNumber;
    if (length > kMaxLineLength) {
      if (owner != nullptr) DebugPrintf("%s::ParseKeyText() %d行目が長すぎるので読み飛ばした", owner, lineNumber);
      continue;
    }
    reader.LoadMemory(line, static_cast<uint32_t>(length));
    if (!reader.ReadFields(kFieldCount, fields)) continue;
    const Grammar* row = FindGrammar(fields[0]);
    if (row == nullptr) {
      // A line indented with a tab has no name: it is meant to be skipped.
      if (owner != nullptr && !fields[0].empty())
        DebugPrintf("%s::ParseKeyText() %d行目のキー[%.32s]は不明なので読み飛ばした", owner, lineNumber,
                    fields[0].c_str());
      continue;
    }

    int field = 1;
    int64_t value = 0, centreX = 0, centreY = 0, start = 0, frames = 0;
    float factor = 0.0f;
    bool read = row->real ? ReadReal(fields[field++], &factor) : ReadInt(fields[field++], &value);
    if (row->centres == kCentreX || row->centres == kCentreXY) read = read && ReadCentre(fields[field++], size.cx, &centreX);
    if (row->centres == kCentreY || row->centres == kCentreXY) read = read && ReadCentre(fields[field++], size.cy, &centreY);
    read = read && ReadInt(fields[field++], &start) && ReadInt(fields[field++], &frames);
    const std::string& curve = fields[field];

    TalkCgKeyResult next = run;
    int64_t from = 0, to = 0;
    auto integer = [&](int32_t current) {
      from = current;
      to = row->relative ? from + value : value;
      return to;
    };
    auto scale = [&](float current) {
      const float target = row->relative ? current + factor : factor;
      from = ScaleToInt(current);
      to = ScaleToInt(target);
      return target * kScaleUnit * kInverseScaleUnit;
    };
    switch (row->type) {
      case kPositionX: next.position.x = static_cast<LONG>(integer(run.position.x)); break;
      case kPositionY: next.position.y = static_cast<LONG>(integer(run.position.y)); break;
      case kAlpha: next.alpha = static_cast<int>(integer(run.alpha)); break;
      case kRotation:
        next.angle = static_cast<int>(integer(run.angle));
        next.rotationCentre = POINT{static_cast<LONG>(centreX), static_cast<LONG>(centreY)};
        break;
      case kScale:
        next.scaleX = next.scaleY = scale(run.scaleX);
        next.scaleCentre = POINT{static_cast<LONG>(centreX), static_cast<LONG>(centreY)};
        break;
      case kScaleX:
        next.scaleX = scale(run.scaleX);
        next.scaleCentre.x = static_cast<LONG>(centreX);
        break;
      case kScaleY:
        next.scaleY = scale(run.scaleY);
        next.scaleCentre.y = static_cast<LONG>(centreY);
        break;
      default: break;
    }
    if (!read || !FitsInt(from) || !FitsInt(to)) {
      if (owner != nullptr) DebugPrintf("%s::ParseKeyText() %d行目の数値が範囲外なので読み飛ばした", owner, lineNumber);
      continue;
    }

    Key key;
    key.type = row->type;
    key.interpolator = MakeCurve(curve);
    key.interpolator->Set(static_cast<int>(from), static_cast<int>(to), static_cast<int>(frames));
    key.centreX = static_cast<int32_t>(centreX);
    key.centreY = static_cast<int32_t>(centreY);
    key.start = static_cast<int32_t>(start);
    m_Keys.push_back(std::move(key));
    run = next;
  }
  return run;
}

void CTalkCgKeyList::Clear(CTalkCgLayer& layer) {
  Stop(layer);
  m_Keys.clear();
}

void CTalkCgKeyList::Start(CTalkCgLayer& layer, bool loop) {
  Stop(layer);
  m_Playing = true;
  m_Looping = loop;
  m_Frame = 0;
}

void CTalkCgKeyList::Stop(CTalkCgLayer& layer) {
  if (m_Playing && !m_Looping) {
    // Stepping to the end could take billions of frames for a far start frame. Each key's last
    // write is its target on its last frame, and setters only store, so applying the targets of
    // the keys still to finish in the order of those last writes (frame, then list order)
    // leaves the layer exactly where stepping would.
    std::vector<const Key*> pending;
    for (const Key& key : m_Keys)
      if (m_Frame <= KeyEnd(key)) pending.push_back(&key);
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Key* a, const Key* b) { return KeyEnd(*a) < KeyEnd(*b); });
    for (const Key* key : pending) {
      key->interpolator->SetPosition(key->interpolator->GetSteps());
      _Apply(layer, *key);
      m_Frame = KeyEnd(*key) + 1;
    }
  }
  m_Playing = false;
}

void CTalkCgKeyList::Step(CTalkCgLayer& layer) {
  if (!m_Playing) return;
  bool done = true;
  for (const Key& key : m_Keys) {
    if (m_Frame < key.start) {
      done = false;
      continue;
    }
    if (m_Frame > KeyEnd(key)) continue;
    key.interpolator->SetPosition(static_cast<int>(m_Frame - key.start));
    done = false;
    _Apply(layer, key);
  }
  ++m_Frame;
  if (!done) return;
  if (!m_Looping) {
    m_Playing = false;
    return;
  }
  const int64_t stepped = m_Frame;
  Start(layer, true);
  // The step that ends a cycle also plays the first frame of the next.
  if (stepped > 1 && m_Playing) Step(layer);
}

void CTalkCgKeyList::_Apply(CTalkCgLayer& layer, const Key& key) {
  const int value = key.interpolator->GetValue();
  const float factor = static_cast<float>(value) * kInverseScaleUnit;
  switch (key.type) {
    case kPositionX: layer.SetPosition(value, layer.GetPosition().y); break;
    case kPositionY: layer.SetPosition(layer.GetPosition().x, value); break;
    case kScale: layer.SetScale(factor, factor, key.centreX, key.centreY); break;
    case kScaleX:
    case kScaleY: {
      float scaleX = 1.0f, scaleY = 1.0f;
      POINT centre{0, 0};
      layer.GetScale(&scaleX, &scaleY, &centre);
      if (key.type == kScaleX)
        layer.SetScale(factor, scaleY, key.centreX, centre.y);
      else
        layer.SetScale(scaleX, factor, centre.x, key.centreY);
      break;
    }
    case kRotation: layer.SetRotation(value, key.centreX, key.centreY); break;
    case kAlpha: layer.SetAlpha(value); break;
    default: break;
  }
}
