// The system report info.txt: the machine, the display and the device's capability record,
// written when the capabilities have been read.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/foundation/CpuInfo.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/Direct3D8.h"
#include "engine/graphics/TextFileWriter.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/window/DisplayDevice.h"

namespace {

// The length of the sleep the processor clock is measured over.
constexpr uint32_t kClockMeasureMs = 100;

// The wvsprintf conversions have no floating point; these lines use the library's "%f".
std::string FloatText(float value) {
  // The largest float takes 39 digits before the point; with sign, point and six decimals that is
  // 47 characters, so 64 bytes are enough.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
  return buffer;
}

// Null stands for a format without a name here, and each caller words that itself: the current
// mode prints the number, the mode list prints "Unknown".
const char* FormatName(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return "R8G8B8";
    case D3DFMT_A8R8G8B8: return "A8R8G8B8";
    case D3DFMT_X8R8G8B8: return "X8R8G8B8";
    case D3DFMT_R5G6B5: return "R5G6B5";
    case D3DFMT_X1R5G5B5: return "X1R5G5B5";
    case D3DFMT_A1R5G5B5: return "A1R5G5B5";
    case D3DFMT_A4R4G4B4: return "A4R4G4B4";
    case D3DFMT_R3G3B2: return "R3G3B2";
    case D3DFMT_A8R3G3B2: return "A8R3G3B2";
    case D3DFMT_X4R4G4B4: return "X4R4G4B4";
    default: return nullptr;
  }
}

// The code indexes the table directly, so it must be 0 to 11; WriteSystemInfo checks that before
// calling. Code 9 with service pack 2 gives "WindowsXP ServicePack 2". The first two texts have no
// conversion and ignore the number.
std::string OsText(int code, int servicePack) {
  static const char* const kTexts[] = {
      "不明なWindows",
      "Windows95以前",
      "Windows95 ServicePack %d",
      "Windows95OSR2 ServicePack %d",
      "Windows98 ServicePack %d",
      "Windows98SE ServicePack %d",
      "WindowsME ServicePack %d",
      "WindowsNT ServicePack %d",
      "Windows2000 ServicePack %d",
      "WindowsXP ServicePack %d",
      "Windows2003Server ServicePack %d",
      "WindowsXP-2003Server Later ServicePack %d",
  };
  return FormatString(kTexts[code], servicePack);
}

// The capability fields after DeviceType, in the record's order.
struct CapsField {
  const char* label;
  // Byte position inside D3DCAPS8, which lets one loop print fields of both kinds.
  size_t offset;
  // Chooses between decimal text for a float and eight hex digits for a DWORD.
  bool isFloat;
};

// The label and the offset both come from the one name given, so they cannot disagree. The macro
// used must match the member's type, as the flag decides how its bytes are read.
#define VELMORA_CAPS_INT(name) {#name, offsetof(D3DCAPS8, name), false}
#define VELMORA_CAPS_FLOAT(name) {#name, offsetof(D3DCAPS8, name), true}

// The report prints the fields in this order.
const CapsField kCapsFields[] = {
    VELMORA_CAPS_INT(AdapterOrdinal),
    VELMORA_CAPS_INT(Caps),
    VELMORA_CAPS_INT(Caps2),
    VELMORA_CAPS_INT(Caps3),
    VELMORA_CAPS_INT(PresentationIntervals),
    VELMORA_CAPS_INT(CursorCaps),
    VELMORA_CAPS_INT(DevCaps),
    VELMORA_CAPS_INT(PrimitiveMiscCaps),
    VELMORA_CAPS_INT(RasterCaps),
    VELMORA_CAPS_INT(ZCmpCaps),
    VELMORA_CAPS_INT(SrcBlendCaps),
    VELMORA_CAPS_INT(DestBlendCaps),
    VELMORA_CAPS_INT(AlphaCmpCaps),
    VELMORA_CAPS_INT(ShadeCaps),
    VELMORA_CAPS_INT(TextureCaps),
    VELMORA_CAPS_INT(TextureFilterCaps),
    VELMORA_CAPS_INT(CubeTextureFilterCaps),
    VELMORA_CAPS_INT(VolumeTextureFilterCaps),
    VELMORA_CAPS_INT(TextureAddressCaps),
    VELMORA_CAPS_INT(VolumeTextureAddressCaps),
    VELMORA_CAPS_INT(LineCaps),
    VELMORA_CAPS_INT(MaxTextureWidth),
    VELMORA_CAPS_INT(MaxTextureHeight),
    VELMORA_CAPS_INT(MaxVolumeExtent),
    VELMORA_CAPS_INT(MaxTextureRepeat),
    VELMORA_CAPS_INT(MaxTextureAspectRatio),
    VELMORA_CAPS_INT(MaxAnisotropy),
    VELMORA_CAPS_FLOAT(MaxVertexW),
    VELMORA_CAPS_FLOAT(GuardBandLeft),
    VELMORA_CAPS_FLOAT(GuardBandTop),
    VELMORA_CAPS_FLOAT(GuardBandRight),
    VELMORA_CAPS_FLOAT(GuardBandBottom),
    VELMORA_CAPS_FLOAT(ExtentsAdjust),
    VELMORA_CAPS_INT(StencilCaps),
    VELMORA_CAPS_INT(FVFCaps),
    VELMORA_CAPS_INT(TextureOpCaps),
    VELMORA_CAPS_INT(MaxTextureBlendStages),
    VELMORA_CAPS_INT(MaxSimultaneousTextures),
    VELMORA_CAPS_INT(VertexProcessingCaps),
    VELMORA_CAPS_INT(MaxActiveLights),
    VELMORA_CAPS_INT(MaxUserClipPlanes),
    VELMORA_CAPS_INT(MaxVertexBlendMatrices),
    VELMORA_CAPS_INT(MaxVertexBlendMatrixIndex),
    VELMORA_CAPS_FLOAT(MaxPointSize),
    VELMORA_CAPS_INT(MaxPrimitiveCount),
    VELMORA_CAPS_INT(MaxVertexIndex),
    VELMORA_CAPS_INT(MaxStreams),
    VELMORA_CAPS_INT(MaxStreamStride),
    VELMORA_CAPS_INT(VertexShaderVersion),
    VELMORA_CAPS_INT(MaxVertexShaderConst),
    VELMORA_CAPS_INT(PixelShaderVersion),
    VELMORA_CAPS_FLOAT(MaxPixelShaderValue),
};
// Adding or dropping an entry stops the build until the count is changed too. Only the count is
// checked: a repeated entry in place of another would pass.
static_assert(sizeof(kCapsFields) / sizeof(kCapsFields[0]) == 52, "every field after DeviceType");

#undef VELMORA_CAPS_INT
#undef VELMORA_CAPS_FLOAT

// Report lines kept in memory, as the file would take them.
class CReportText {
 public:
  // Keeps only the pointer, so the string must outlive this object.
  explicit CReportText(std::string* text) : m_Text(text) {}
  void WriteString(const std::string& text) { *m_Text += text; }
  // Ends lines with the same CR LF as CTextFileWriter, so buffered and directly written lines join
  // without a difference.
  void WriteLine(const std::string& text) { *m_Text += text + "\r\n"; }

 private:
  std::string* m_Text;
};

}  // namespace

// Uses the same length that WriteSystemInfo later passes to UseCpuClock; keep the two on the one
// constant.
void StartSystemInfoClock() { StartCpuClockMeasurement(kClockMeasureMs); }

// Writes in two stages. The title, OS and CPU names go to the file at once; everything after the
// clock line is gathered in a string and handed to the UseCpuClock callback, which writes the
// clock and then that string.
void CD3DDeviceCaps::WriteSystemInfo() {
  // Shared because the callback holds the file too: it must stay open after this function returns,
  // until the last lines are written.
  auto file = std::make_shared<CTextFileWriter>();
  if (!file->IsOpen()) return;

  file->WriteLine("■■■■■システム情報■■■■■");
  file->WriteLine(GetModulePath());
  file->WriteLine("");

  file->WriteLine("----------System----------");
  int servicePack = 0;
  int osCode = GetOsVersionCode(&servicePack);
  // A code outside the table leaves the OS line out instead of reading past the texts.
  if (osCode >= 0 && osCode <= 11) file->WriteLine(FormatString("%40s : ", "OS名") + OsText(osCode, servicePack));
  file->WriteLine(FormatString("%40s : ", "CPU名") + GetCpuBrandString());
  file->WriteLine(FormatString("%40s : ", "CPUベンダID") + GetCpuVendorString());

  // What follows the measured clock is read now and written after it once the measurement,
  // which may still be sleeping on its own thread, has given its figure.
  std::string rest;
  // Writes into rest through a pointer, so its last use must come before rest is moved into the
  // callback.
  CReportText text(&rest);
  text.WriteString(FormatString("%40s : ", "CPUタイプ"));
  uint32_t features = GetCpuFeatures();
  // The names carry their own trailing blanks because they are joined on one line: MMX and SSE
  // together give "MMX  SSE  ".
  static const struct {
    uint32_t bit;
    const char* name;
  } kFeatures[] = {{CPU_FEATURE_MMX, "MMX  "},
                   {CPU_FEATURE_SSE, "SSE  "},
                   {CPU_FEATURE_SSE2, "SSE2  "},
                   {CPU_FEATURE_3DNOW, "3DNow!  "},
                   {CPU_FEATURE_3DNOW_EXT, "E3DNow!  "}};
  for (const auto& feature : kFeatures)
    if (features & feature.bit) text.WriteString(feature.name);
  // Ends the CPU type line, also when no feature bit was set.
  text.WriteLine("");
  MEMORYSTATUS memory{};
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  // Shifting by 20 divides by 1048576 and drops the remainder: 536870912 bytes print as 512.
  auto megabytes = [](SIZE_T bytes) { return static_cast<int>(static_cast<uint32_t>(bytes) >> 20); };
  text.WriteLine(FormatString("%40s : %6dMB", "最大物理メモリ", megabytes(memory.dwTotalPhys)));
  text.WriteLine(FormatString("%40s : %6dMB", "空き物理メモリ", megabytes(memory.dwAvailPhys)));
  text.WriteLine(FormatString("%40s : %6dMB", "最大仮想メモリ", megabytes(memory.dwTotalVirtual)));
  text.WriteLine(FormatString("%40s : %6dMB", "空き仮想メモリ", megabytes(memory.dwAvailVirtual)));
  text.WriteLine("");

  text.WriteLine("----------Display----------");
  DISPLAY_DEVICEA device{};
  // EnumDisplayDevicesA requires the structure's size to be filled in before the call.
  device.cb = sizeof device;
  // A null name with index 0 asks for the first display adapter; if that fails, both device lines
  // are left out.
  if (EnumDisplayDevicesA(nullptr, 0, &device, 0)) {
    text.WriteLine(FormatString("%40s : %s", "デバイス種類", device.DeviceName));
    text.WriteLine(FormatString("%40s : %s", "デバイス名前", device.DeviceString));
  }
  text.WriteLine(FormatString("%40s : %6d MB", "最大VRAM量", static_cast<int>(m_TotalVideoMemory >> 20)));
  text.WriteLine(FormatString("%40s : %6d MB", "空きVRAM量", static_cast<int>(m_FreeVideoMemory >> 20)));
  text.WriteLine("");
  text.WriteLine(FormatString("%40s", "○現在の画面構成"));
  // Cleared first, so without an owner the sizes print as 0 and the format takes the unknown
  // branch with the number 0.
  D3DDISPLAYMODE desktop{};
  if (m_Owner != nullptr) m_Owner->GetAdapterDisplayMode(desktop, m_Adapter);
  text.WriteLine(FormatString("%40s : %d", "Width", static_cast<int>(desktop.Width)));
  text.WriteLine(FormatString("%40s : %d", "Height", static_cast<int>(desktop.Height)));
  text.WriteLine(FormatString("%40s : %d", "RefreshRate", static_cast<int>(desktop.RefreshRate)));
  if (const char* name = FormatName(desktop.Format))
    text.WriteLine(FormatString("%40s : %s", "Format", name));
  else
    text.WriteLine(FormatString("Format : %d(Unknown)", static_cast<int>(desktop.Format)));
  text.WriteLine("");

  text.WriteLine("----------Display Device Caps----------");
  // Printed apart from the table, which starts after this field, so that the type appears as a
  // word; other values are shown in hex.
  switch (m_Caps.DeviceType) {
    case D3DDEVTYPE_HAL: text.WriteLine(FormatString("%40s : HAL", "DeviceType")); break;
    case D3DDEVTYPE_REF: text.WriteLine(FormatString("%40s : REF", "DeviceType")); break;
    case D3DDEVTYPE_SW: text.WriteLine(FormatString("%40s : SW", "DeviceType")); break;
    default:
      text.WriteLine(FormatString("%40s : 0x%X(Unkown)", "DeviceType", static_cast<unsigned>(m_Caps.DeviceType)));
      break;
  }
  // Viewed as bytes so the table's offsets apply. The memcpy calls below read each value without
  // casting the record to another type.
  const unsigned char* record = reinterpret_cast<const unsigned char*>(&m_Caps);
  for (const CapsField& field : kCapsFields) {
    if (field.isFloat) {
      float value;
      std::memcpy(&value, record + field.offset, sizeof value);
      text.WriteLine(FormatString("%40s : %s", field.label, FloatText(value).c_str()));
    } else {
      DWORD value;
      std::memcpy(&value, record + field.offset, sizeof value);
      // Counts and limits are in hex as well as the flag words: a MaxTextureWidth of 2048 prints
      // as 0x00000800.
      text.WriteLine(FormatString("%40s : 0x%08X", field.label, static_cast<unsigned>(value)));
    }
  }
  text.WriteLine("");

  text.WriteLine("----------Display Format----------");
  IDirect3D8* direct3d = m_Owner != nullptr ? m_Owner->GetDirect3D() : nullptr;
  // A missing owner or Direct3D object gives a count of 0, so the section keeps its heading and
  // lists nothing.
  UINT count = direct3d != nullptr ? direct3d->GetAdapterModeCount(0) : 0;
  for (UINT index = 0; index < count; ++index) {
    D3DDISPLAYMODE mode{};
    // A mode that cannot be read is passed over and the listing goes on with the next.
    if (direct3d->EnumAdapterModes(0, index, &mode) != D3D_OK) continue;
    const char* name = FormatName(mode.Format);
    text.WriteLine(FormatString("%5d×%5d : %3dHz : %s", static_cast<int>(mode.Width), static_cast<int>(mode.Height),
                                static_cast<int>(mode.RefreshRate), name != nullptr ? name : "Unknown"));
  }

  // The callback may run after this function has returned, so it owns what it needs: a share of
  // the file and the gathered text, and no reference to this object. The clock line must be
  // written before rest to keep the report's order. A clock of 2400 prints as 2400 MHz and
  // 2.400000 GHz.
  UseCpuClock(kClockMeasureMs, [file, rest = std::move(rest)](uint32_t clock) {
    file->WriteLine(FormatString("%40s : %d MHz ( %s GHz )", "CPU周波数(実測値)", clock,
                                 FloatText(static_cast<float>(clock * 0.001)).c_str()));
    file->WriteString(rest);
  });
}
