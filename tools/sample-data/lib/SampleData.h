// The sample data set: files in the game's formats, laid out as the game reads them, some
// loose and some inside archives of both kinds.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class CSerialStream;

namespace sampledata {

// Collects files under Windows-style relative paths (Shift-JIS) and writes them below a host
// folder. A file goes loose, into the directory archive of one of its folders, or into its own
// single-file archive.
class SampleDataWriter {
 public:
  explicit SampleDataWriter(std::string hostRoot) : m_Root(std::move(hostRoot)) {}

  void AddPlain(const std::string& path, const std::string& bytes);
  // The archive stands for archiveFolder ("cfg" makes cfg.pak); entry is the path below it.
  void AddToDirectoryPak(const std::string& archiveFolder, const std::string& entry, const std::string& bytes);
  void AddSingleFilePak(const std::string& path, const std::string& bytes);

  // Writes every file; false (with a message on stderr) at the first failure.
  bool Write();

  // Every file added, by the path the game opens it with, and its bytes.
  void ForEachFile(const std::function<void(const std::string& path, const std::string& bytes)>& visit) const;

  // Each text drawn on a picture with the path of the file it went into (the texts drawn since
  // the file added before it).
  const std::vector<std::pair<std::string, std::string>>& DrawnTexts() const { return m_DrawnTexts; }

 private:
  bool _WriteFile(const std::string& relativePath, const std::string& bytes);
  void _FileDrawnTexts(const std::string& path);

  std::string m_Root;
  std::map<std::string, std::string> m_Plain;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_DirectoryPaks;
  std::map<std::string, std::string> m_SinglePaks;
  std::vector<std::pair<std::string, std::string>> m_DrawnTexts;
};

// Every part of the set, added to the writer.
void AddFoundationSamples(SampleDataWriter& writer);

// Every part of the set, the game's and the developer samples', added to the writer.
void AddSampleGame(SampleDataWriter& writer);

// The whole set into a host folder (created when missing).
bool WriteSampleData(const std::string& hostFolder);

// A record as the game stores it (settings, saves): serialized, then packed; empty when packing fails.
std::string PackedRecord(const std::function<void(CSerialStream&)>& serialize);

}  // namespace sampledata
