#include "tools/sample-data/lib/SampleTalkScene.h"

#include "tools/sample-data/lib/SampleSounds.h"

namespace sampledata {

const char kSampleHouseInside[] = "bg\\bg02.bmp";
const char kSampleHouseOutside[] = "bg\\bg01.bmp";

void AddTalkSceneSamples(SampleDataWriter& writer) {
  writer.AddPlain("cfg\\house_in.txt", "// backgrounds inside the house\r\nbg02\r\n");
  writer.AddPlain("cfg\\house_out.txt", "// backgrounds outside the house\r\nBG01.BMP,garden\r\n");
  writer.AddPlain("cfg\\super_sc.txt", "// overlays at a fixed place: name, x, y\r\nsc01,0,0\r\n");
  // The ambient loops: birds, wind and the house's hum, short noise loops at low rate.
  writer.AddPlain("se\\se_220.ogg", OggBytes(MakeNoiseBurst(22050, 1, 1.0, 220)));
  writer.AddPlain("se\\se_27b.ogg", OggBytes(MakeTone(22050, 1, 1.0, 180.0, 0.3)));
  writer.AddPlain("se\\se_476.ogg", OggBytes(MakeTone(22050, 1, 1.0, 90.0, 0.3)));
}

}  // namespace sampledata
