/*
 * Writes three small CRLF text lists under cfg and names one background from each house list by
 * its path.
 */
#include "tools/sample-data/lib/SampleTalkScene.h"


namespace sampledata {

const char kSampleHouseInside[] = "bg\\bg02.bmp";
const char kSampleHouseOutside[] = "bg\\bg01.bmp";

void AddTalkSceneSamples(SampleDataWriter& writer) {
  writer.AddPlain("cfg\\house_in.txt", "// backgrounds inside the house\r\nbg02\r\n");
  // Same picture as kSampleHouseOutside, though in capitals and with its extension, unlike the
  // bare bg02 above; change entry and constant together.
  writer.AddPlain("cfg\\house_out.txt", "// backgrounds outside the house\r\nBG01.BMP,garden\r\n");
  writer.AddPlain("cfg\\super_sc.txt", "// overlays at a fixed place: name, x, y\r\nsc01,0,0\r\n");
}

}  // namespace sampledata
