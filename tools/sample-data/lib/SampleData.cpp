/*
 * Gathers the sample files in memory and then writes them below one host folder. The Add methods
 * sort files into three maps, for loose files, directory archives and single-file archives, and
 * credit the texts drawn so far to the path being added. AddSampleGame runs the families of
 * samples over one writer; nothing reaches the disk until Write, which builds the archives as it
 * goes. ForEachFile walks the same maps without touching the disk.
 */
#include "tools/sample-data/lib/SampleData.h"

#include <cstdio>
#include <filesystem>

#include "engine/foundation/MemoryCompressor.h"
#include "engine/foundation/PakArchive.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/SerialStream.h"
#include "platform/kernel/HostPath.h"
#include "tools/sample-data/lib/DatWriter.h"
#include "tools/sample-data/lib/PakWriter.h"
#include "tools/sample-data/lib/SampleDialogs.h"
#include "tools/sample-data/lib/SampleHome.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SampleEvents.h"
#include "tools/sample-data/lib/SampleHub.h"
#include "tools/sample-data/lib/SampleGallery.h"
#include "tools/sample-data/lib/SampleLayers.h"
#include "tools/sample-data/lib/SampleMainScreen.h"
#include "tools/sample-data/lib/SampleTalkScene.h"
#include "tools/sample-data/lib/SampleMonth.h"
#include "tools/sample-data/lib/SampleMovie.h"
#include "tools/sample-data/lib/SamplePictureCommands.h"
#include "tools/sample-data/lib/SampleOptions.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleScreens.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleStory.h"
#include "tools/sample-data/lib/SampleSystem.h"
#include "tools/sample-data/lib/SampleTalkCommands.h"
#include "tools/sample-data/lib/SampleTalkWindow.h"
#include "tools/sample-data/lib/SampleWeekFlow.h"
#include "tools/sample-data/lib/SampleWeeklyFlow.h"

namespace sampledata {

void SampleDataWriter::AddPlain(const std::string& path, const std::string& bytes) {
  _FileDrawnTexts(path);
  // A path added twice keeps only the later bytes, while m_DrawnTexts keeps the texts of both. The
  // gallery does this with obj\small_app\sc\sc01.bmp, a layer of rows 111 and 112.
  m_Plain[path] = bytes;
}

void SampleDataWriter::AddToDirectoryPak(const std::string& archiveFolder, const std::string& entry,
                                         const std::string& bytes) {
  _FileDrawnTexts(archiveFolder + "\\" + entry);
  // Entries go into a vector, so they stay in the order they were added, and a name added twice is
  // stored twice.
  m_DirectoryPaks[archiveFolder].emplace_back(entry, bytes);
}

void SampleDataWriter::AddSingleFilePak(const std::string& path, const std::string& bytes) {
  _FileDrawnTexts(path);
  m_SinglePaks[path] = bytes;
}

// Runs at the start of each Add call. The caller's bytes are already made by then, so the pending
// texts belong to this path. Drawing two pictures before adding either would credit the texts of
// both to the first one added.
void SampleDataWriter::_FileDrawnTexts(const std::string& path) {
  for (std::string& text : TakeDrawnTexts()) m_DrawnTexts.emplace_back(path, std::move(text));
}

void SampleDataWriter::ForEachFile(
    const std::function<void(const std::string& path, const std::string& bytes)>& visit) const {
  for (const auto& [path, bytes] : m_Plain) visit(path, bytes);
  // Archive entries are reported by full path: folder "sample" with entry "table\numbers.csv"
  // gives "sample\table\numbers.csv".
  for (const auto& [folder, entries] : m_DirectoryPaks)
    for (const auto& [entry, bytes] : entries) visit(folder + "\\" + entry, bytes);
  for (const auto& [path, bytes] : m_SinglePaks) visit(path, bytes);
}

bool SampleDataWriter::_WriteFile(const std::string& relativePath, const std::string& bytes) {
  std::filesystem::path host = std::filesystem::path(m_Root) / platform::WindowsToHostPath(relativePath);
  std::error_code ec;
  std::filesystem::create_directories(host.parent_path(), ec);
  // The error code is tested, not the return value of create_directories, which is also false when
  // the folder already exists.
  if (ec || !WriteHostFile(host.string(), bytes)) {
    std::fprintf(stderr, "velmora-sample-data: cannot write %s\n", host.string().c_str());
    return false;
  }
  return true;
}

// Stops at the first failure and leaves the files written before it in place.
bool SampleDataWriter::Write() {
  for (const auto& [path, bytes] : m_Plain)
    if (!_WriteFile(path, bytes)) return false;
  // The archive lands beside the folder it stands for: "sample" becomes sample.pak, next to the
  // sample folder that holds loose.txt.
  for (const auto& [folder, entries] : m_DirectoryPaks)
    if (!_WriteFile(folder + ".pak", BuildDirectoryPak(entries))) return false;
  for (const auto& [path, bytes] : m_SinglePaks) {
    std::string archive = SingleFilePakName(path);  // a relative path: keeps no leading '\'
    if (!archive.empty() && archive[0] == '\\') archive.erase(0, 1);
    std::string folder, stored;
    // Only the file name is stored inside the archive ("single.txt" for "sample\single.txt"); the
    // folder part is not used.
    SplitPath(path, folder, stored);
    if (!_WriteFile(archive, BuildSingleFilePak(stored, bytes))) return false;
  }
  return true;
}

void AddFoundationSamples(SampleDataWriter& writer) {
  // Archives of both kinds, so the play tests read real ones: a table folder as a directory
  // archive (with a subfolder and a Shift-JIS name), and one file in its own archive.
  writer.AddToDirectoryPak("sample", "readme.txt", "Velmora sample data.\r\n");
  writer.AddToDirectoryPak("sample", "table\\numbers.csv", "// id, name, value\r\n1,一,100\r\n2,二,200\r\n");
  writer.AddToDirectoryPak("sample", "表\\memo.txt", "メモ\r\n");
  // A file of no bytes, matched by nothing.txt below, so that both kinds of archive hold one.
  writer.AddToDirectoryPak("sample", "empty.txt", "");
  writer.AddSingleFilePak("sample\\single.txt", "stored alone\r\n");
  writer.AddSingleFilePak("sample\\nothing.txt", "");
  writer.AddPlain("sample\\loose.txt", "a loose file\r\n");
}

bool WriteSampleData(const std::string& hostFolder) {
  std::error_code ec;
  std::filesystem::create_directories(hostFolder, ec);
  // Checked before any sample is built, so an unusable folder fails early.
  if (ec) {
    std::fprintf(stderr, "velmora-sample-data: cannot create %s: %s\n", hostFolder.c_str(), ec.message().c_str());
    return false;
  }
  SampleDataWriter writer(hostFolder);
  AddSampleGame(writer);
  return writer.Write();
}

std::string PackedRecord(const std::function<void(CSerialStream&)>& serialize) {
  CSerialStream stream(true);
  serialize(stream);
  std::vector<uint8_t>& bytes = stream.GetBuffer();
  CMemoryCompressor packer;
  packer.SetPackSource(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!packer.Pack(9)) return {};
  // Built with an explicit length, because packed data may contain zero bytes.
  return std::string(reinterpret_cast<const char*>(packer.GetPackedData()), packer.GetPackedSize());
}

// The order matters where two families add the same loose path: the later one wins.
void AddSampleGame(SampleDataWriter& writer) {
  AddFoundationSamples(writer);
  AddPictureSamples(writer);
  AddSoundSamples(writer);
  AddScreenSamples(writer);
  AddLzssSamples(writer);
  AddTalkWindowSamples(writer);
  AddLayerSamples(writer);
  AddScriptSamples(writer);
  AddWeekFlowSamples(writer);
  AddEventSamples(writer);
  AddWeeklyFlowSamples(writer);
  AddTalkSceneSamples(writer);
  AddSystemSamples(writer);
  AddMovieSamples(writer);
  AddTalkCommandSamples(writer);
  AddPictureCommandSamples(writer);
  AddOptionsSamples(writer);
  AddHomeSamples(writer);
  AddHubSamples(writer);
  AddMonthSamples(writer);
  AddMainScreenSamples(writer);
  // Adds the gallery's pictures, lists and tracks but not the progress record, which needs a
  // separate call to AddGalleryProgress.
  AddGallerySamples(writer);
  AddStorySamples(writer);
  AddDialogSamples(writer);
}

}  // namespace sampledata
