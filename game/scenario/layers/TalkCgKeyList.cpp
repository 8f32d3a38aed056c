#include "game/scenario/layers/TalkCgKeyList.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"

namespace {

constexpr float kScaleUnit = 65535.0f;
constexpr float kInverseScaleUnit = 1.0f / 65535.0f;
constexpr int kFieldCount = 8;

enum Centres { kNoCentre, kCentreX, kCentreY, kCentreXY };

struct Grammar {
  std::string_view name;  // with the row index: no two alike in length and last letter
  int32_t type;
  bool relative;
  bool real;  // the value is a scale factor
  Centres centres;
};

// Fields after the name: the value, the centres the row has, the start frame, the frame count
// and the curve.
constexpr Grammar kGrammar[] = {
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

// Names are 4 to 16 letters: two overlapping words from each end compare them whole, without a
// loop or a library call.
inline bool SameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  auto same = [&](size_t width) {
    uint64_t x[2] = {}, y[2] = {};
    std::memcpy(&x[0], a.data(), width);
    std::memcpy(&x[1], a.data() + n - width, width);
    std::memcpy(&y[0], b.data(), width);
    std::memcpy(&y[1], b.data() + n - width, width);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
  };
  if (n >= 8 && n <= 16) return same(8);
  if (n >= 4 && n < 8) return same(4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// No two names share both their length and their last letter, so those two pick the one row
// whose bytes are compared.
constexpr int LastLetterCode(char c) { return c == 'x' ? 0 : c == 'y' ? 1 : c == 'e' ? 2 : c == 't' ? 3 : -1; }
constexpr size_t kLongestName = 16;

constexpr std::array<int8_t, (kLongestName + 1) * 4> kGrammarIndex = [] {
  std::array<int8_t, (kLongestName + 1) * 4> index{};
  for (int8_t& row : index) row = -1;
  for (size_t row = 0; row < std::size(kGrammar); ++row) {
    const std::string_view name = kGrammar[row].name;
    index[name.size() * 4 + static_cast<size_t>(LastLetterCode(name.back()))] = static_cast<int8_t>(row);
  }
  return index;
}();

constexpr bool GrammarIndexIsWhole() {
  int rows = 0;
  for (int8_t row : kGrammarIndex) rows += row >= 0;
  return rows == static_cast<int>(std::size(kGrammar));
}
static_assert(GrammarIndexIsWhole(), "two key names alike in length and last letter");

const Grammar* FindGrammar(std::string_view name) {
  if (name.empty() || name.size() > kLongestName) return nullptr;
  const int code = LastLetterCode(name.back());
  if (code < 0) return nullptr;
  const int row = kGrammarIndex[name.size() * 4 + static_cast<size_t>(code)];
  return row >= 0 && SameText(name, kGrammar[row].name) ? &kGrammar[row] : nullptr;
}

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The integer reader's rules (leading blanks, a sign, leading digits, 0 when there are none),
// refusing what an int cannot hold instead of wrapping it.
inline bool ReadInt(std::string_view field, int64_t* out) {
  size_t at = 0;
  const bool negative = !field.empty() && field[0] == '-';
  if (!field.empty() && (field[0] == '-' || field[0] == '+')) at = 1;
  if (field.empty() || (at == field.size() && at > 0) || (field[0] < '0' && at == 0) || (field[0] > '9')) {
    // No digits first: a blank the fields keep (a vertical tab, a form feed) goes to the general
    // reader, anything else reads 0.
    const bool blank = !field.empty() && (field[0] == '\v' || field[0] == '\f' || field[0] == '\n');
    if (!blank) {
      *out = 0;
      return true;
    }
    char copy[CTalkCgKeyList::kMaxLineLength + 4];
    std::memcpy(copy, field.data(), field.size());
    copy[field.size()] = '\0';
    errno = 0;
    long long value = std::strtoll(copy, nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    *out = value;
    return true;
  }
  int64_t value = 0;
  for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
    value = value * 10 + (field[at] - '0');
    if (value > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return false;
  *out = value;
  return true;
}

// The general number reader's result, to the bit. The factors texts have are short decimals: an
// exact integer (under 10^15) over an exact power of ten, divided once in double, can never lie
// so near a half-way point between two floats that rounding it again to float differs from
// rounding the decimal. Other plain decimals go to strtof, which reads them as the general reader
// does; anything else to the general reader.
bool ReadReal(std::string_view field, float* out) {
  {
    size_t at = field.size() > 0 && (field[0] == '-' || field[0] == '+') ? 1 : 0;
    int64_t mantissa = 0;
    int digits = 0, decimals = -1;
    bool simple = at < field.size() && field.size() <= 16;
    for (; simple && at < field.size(); ++at) {
      const char c = field[at];
      if (c == '.' && decimals < 0) {
        decimals = 0;
      } else if (c >= '0' && c <= '9') {
        mantissa = mantissa * 10 + (c - '0');
        ++digits;
        if (decimals >= 0) ++decimals;
      } else {
        simple = false;
      }
    }
    if (simple && digits > 0 && digits <= 15 && decimals <= 7) {
      static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
      double value = static_cast<double>(mantissa) / kPowers[decimals < 0 ? 0 : decimals];
      if (field[0] == '-') value = -value;
      *out = static_cast<float>(value);
      return true;
    }
  }
  bool plain = !field.empty() && field.size() < 32;
  for (size_t i = 0; plain && i < field.size(); ++i) {
    const char c = field[i];
    plain = (c >= '0' && c <= '9') || c == '.' || (i == 0 && (c == '-' || c == '+'));
  }
  char copy[CTalkCgKeyList::kMaxLineLength + 4];
  std::memcpy(copy, field.data(), field.size());
  copy[field.size()] = '\0';
  float value = 0.0f;
  if (plain) {
    char* end = nullptr;
    value = std::strtof(copy, &end);
    if (end == copy) value = 0.0f;
  } else {
    value = StringToFloat(copy);
  }
  if (!std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool ReadCentre(std::string_view field, int size, int64_t* out) {
  if (SameText(field, "center")) {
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

// One line split by the table reader's rules (its defaults): '\r' dropped, "//" ends
// the line, a run of blanks counts as one, a leading blank is skipped, fields part at a comma,
// a blank or a tab, and a Shift-JIS pair is never split. Fields past the last are empty.
class KeyLine {
  enum ByteClass : uint8_t { kPlain, kSeparator, kReturn, kEnd, kSlash, kOther };
  static constexpr std::array<ByteClass, 256> kClass = [] {
    std::array<ByteClass, 256> table{};
    for (int c = 0; c < 256; ++c)
      table[c] = c == ',' || c == ' ' || c == '\t' ? kSeparator
                 : c == '\r'                        ? kReturn
                 : c == '\n'                        ? kEnd
                 : c == '/'                         ? kSlash
                 : c >= 0x80                        ? kOther
                                                    : kPlain;
    return table;
  }();

 public:
  // False when nothing is left of the line.
  bool Split(const char* line, size_t length) {
    // The reader sees the line with a line feed after it; an unpaired lead byte at the very
    // end takes that line feed as its pair.
    size_t raw = 0;
    for (size_t at = 0; at <= length;) {
      const char c = at < length ? line[at] : '\n';
      ++at;
      if (IsSjisLeadByte(static_cast<unsigned char>(c))) {
        m_Raw[raw++] = c;
        if (at <= length) {
          m_Raw[raw++] = at < length ? line[at] : '\n';
          ++at;
        }
        continue;
      }
      if (c == '\n') break;
      if (c != '\r') m_Raw[raw++] = c;
    }

    size_t size = 0;
    const std::string_view rawText(m_Raw, raw);
    for (size_t i = 0, n = 0; i < raw; i += n) {
      n = SjisCharLength(rawText, i);
      const char c = m_Raw[i];
      if (n == 2) {
        m_Text[size++] = c;
        m_Text[size++] = m_Raw[i + 1];
        continue;
      }
      if (c == '/' && i + 1 < raw && m_Raw[i + 1] == '/') break;
      // The byte before may be a trail byte equal to neither; the reader tells by the one before it.
      if (IsBlank(c) && size > 0 && IsBlank(m_Text[size - 1]) &&
          !(size >= 2 && IsSjisLeadByte(static_cast<unsigned char>(m_Text[size - 2]))))
        continue;
      m_Text[size++] = c;
    }
    if (size == 0) return false;
    m_Text[size] = '\0';

    for (std::string_view& field : m_Fields) field = std::string_view();
    size_t position = m_Text[0] == ' ' ? 1 : 0;
    for (int field = 0; field < kFieldCount && position < size; ++field) {
      const size_t begin = position;
      size_t end = size;
      const std::string_view text(m_Text, size);
      while (position < size) {
        const char c = m_Text[position];
        if (SjisCharLength(text, position) == 2) {
          position += 2;
          continue;
        }
        ++position;
        if (c == ',' || IsBlank(c)) {
          end = position - 1;
          m_Text[end] = '\0';
          break;
        }
      }
      m_Fields[field] = std::string_view(m_Text + begin, end - begin);
    }
    return true;
  }

  // The same for the common line, of single bytes with no '\r' but a last one, split where it
  // lies; its end (the line feed, or the end of the text) is found on the way and stored in
  // *end. False sends the line to Split.
  bool SplitPlain(const char* line, const char* textEnd, const char** end) {
    const char* at = line;
    if (at < textEnd && *at == ' ')
      while (at < textEnd && IsBlank(*at)) ++at;
    int count = 0;
    while (true) {
      const char* const begin = at;
      while (true) {
        while (at < textEnd && kClass[static_cast<unsigned char>(*at)] == kPlain) ++at;
        if (at < textEnd && *at == '/' && (at + 1 == textEnd || (at[1] != '/' && at[1] != '\r'))) {
          ++at;
          continue;
        }
        break;
      }
      ByteClass stop = at < textEnd ? kClass[static_cast<unsigned char>(*at)] : kEnd;
      // An empty field reads as an absent one, so a field cut short by a comment or the end of
      // the line can be stored either way.
      if (count < kFieldCount) m_Fields[count++] = std::string_view(begin, static_cast<size_t>(at - begin));
      if (stop == kSlash) {
        if (at[1] != '/') return false;
        // A comment: only the line's end matters now, and a lead byte could move it.
        while (at < textEnd && *at != '\n') {
          if (static_cast<unsigned char>(*at) >= 0x80) return false;
          ++at;
        }
        break;
      }
      if (stop == kReturn) {
        // Dropped by the reader; only the one closing the line is common enough to take here.
        if (at + 1 != textEnd && at[1] != '\n') return false;
        ++at;
        stop = kEnd;
      }
      if (stop == kOther) return false;
      if (stop == kEnd) break;
      if (IsBlank(*at++))
        while (at < textEnd && IsBlank(*at)) ++at;
    }
    const size_t length = static_cast<size_t>(at - line);
    const size_t kept = length - (at > line && at[-1] == '\r' ? 1 : 0);
    if (kept == 0 || length > CTalkCgKeyList::kMaxLineLength) return false;
    for (int i = count; i < kFieldCount; ++i) m_Fields[i] = std::string_view();
    *end = at;
    return true;
  }

  // Never null: an absent field reads as "".
  std::string_view Field(int index) const {
    return m_Fields[index].data() != nullptr ? m_Fields[index] : std::string_view("");
  }

 private:
  char m_Raw[CTalkCgKeyList::kMaxLineLength + 2];
  char m_Text[CTalkCgKeyList::kMaxLineLength + 3];
  std::string_view m_Fields[kFieldCount];
};

// The end of the line starting at `at`, read as the table reader does: a Shift-JIS lead byte
// always takes the byte after it, even a line feed.
size_t LineEnd(const std::string& text, size_t at) {
  for (; at < text.size(); at += SjisCharLength(text, at)) {
    if (text[at] == '\n') return at;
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

  KeyLine fields;
  int lineNumber = 0;
  for (size_t at = 0; at < text.size();) {
    const char* line = text.data() + at;
    const char* plainEnd = nullptr;
    ++lineNumber;
    if (!fields.SplitPlain(line, text.data() + text.size(), &plainEnd)) {
      // A lead byte may take the line feed as its pair: the line then runs on.
      const size_t end = LineEnd(text, at);
      const size_t length = std::min(end, text.size()) - at;
      at = end + 1;
      if (length > kMaxLineLength) {
        if (owner != nullptr) DebugPrintf("%s::ParseKeyText() %d行目が長すぎるので読み飛ばした", owner, lineNumber);
        continue;
      }
      if (!fields.Split(line, length)) continue;
    } else {
      at = static_cast<size_t>(plainEnd - text.data()) + 1;
    }
    const Grammar* row = FindGrammar(fields.Field(0));
    if (row == nullptr) {
      // A line indented with a tab has no name: it is meant to be skipped.
      if (owner != nullptr && !fields.Field(0).empty()) {
        // At most 32 bytes of the name, up to a NUL in it.
        const std::string_view name = fields.Field(0);
        char shown[33];
        size_t n = 0;
        for (; n < 32 && n < name.size() && name[n] != '\0'; ++n) shown[n] = name[n];
        shown[n] = '\0';
        DebugPrintf("%s::ParseKeyText() %d行目のキー[%s]は不明なので読み飛ばした", owner, lineNumber, shown);
      }
      continue;
    }

    int field = 1;
    int64_t value = 0, centreX = 0, centreY = 0, start = 0, frames = 0;
    float factor = 0.0f;
    bool read = row->real ? ReadReal(fields.Field(field++), &factor) : ReadInt(fields.Field(field++), &value);
    if (row->centres == kCentreX || row->centres == kCentreXY) read = read && ReadCentre(fields.Field(field++), size.cx, &centreX);
    if (row->centres == kCentreY || row->centres == kCentreXY) read = read && ReadCentre(fields.Field(field++), size.cy, &centreY);
    read = read && ReadInt(fields.Field(field++), &start) && ReadInt(fields.Field(field++), &frames);
    const std::string_view curveName = fields.Field(field);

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
    // "bezier" names a curve no version ever had; it runs straight rather than with none.
    Curve& curve = SameText(curveName, "quadratic") ? m_Curves.emplace_back(std::in_place_type<CAccelInterpolator>)
                                            : m_Curves.emplace_back(std::in_place_type<CLinearInterpolator>);
    IInterpolator& interpolator = std::visit([](auto& held) -> IInterpolator& { return held; }, curve);
    interpolator.Set(static_cast<int>(from), static_cast<int>(to), static_cast<int>(frames));
    key.centreX = static_cast<int32_t>(centreX);
    key.centreY = static_cast<int32_t>(centreY);
    key.start = static_cast<int32_t>(start);
    m_Keys.push_back(std::move(key));
    run = next;
  }
  // The block of curves is whole now: the keys may point into it.
  for (size_t i = 0; i < m_Keys.size(); ++i)
    m_Keys[i].interpolator = std::visit([](auto& curve) -> IInterpolator* { return &curve; }, m_Curves[i]);
  return run;
}

void CTalkCgKeyList::Clear(CTalkCgLayer& layer) {
  Stop(layer);
  m_Keys.clear();
  m_Curves.clear();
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
