// The program players run, as the build makes it and `cmake --install` installs it, carries no
// code of the window layer's test library: what a test sets up, injects or breaks on purpose is
// linked into test programs alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// The functions and data a file defines (mangled names), as nm lists them; an archive's members
// together.
std::set<std::string> DefinedSymbols(const std::string& file) {
  std::set<std::string> symbols;
  const std::string command = std::string(VELMORA_NM) + " --defined-only '" + file + "' 2>/dev/null";
  FILE* listing = popen(command.c_str(), "r");
  if (listing == nullptr) return symbols;
  char line[4096];
  while (std::fgets(line, sizeof line, listing) != nullptr) {
    std::istringstream words(line);
    std::string address, type, name;
    // Code and data of its own; inline functions and templates (weak) may be in both.
    if (words >> address >> type >> name && (type == "T" || type == "D" || type == "B" || type == "R"))
      symbols.insert(name);
  }
  pclose(listing);
  return symbols;
}

TEST(ShippedProgram, CarriesNothingOfTheWindowTestLibrary) {
  const std::set<std::string> program = DefinedSymbols(VELMORA_BINARY);
  const std::set<std::string> testing = DefinedSymbols(VELMORA_WINDOW_TESTING_LIBRARY);
  ASSERT_FALSE(program.empty()) << VELMORA_BINARY << " lists no symbols";
  ASSERT_FALSE(testing.empty()) << VELMORA_WINDOW_TESTING_LIBRARY << " lists no symbols";
  std::string found;
  for (const std::string& symbol : testing)
    if (program.count(symbol) != 0) found += symbol + "\n";
  EXPECT_EQ(found, "") << "defined by the test library and in the program";
}

}  // namespace
