// One command of a compiled script: its type picks the translator that carries it out, the
// arguments are its data, nextId names the command after it and the links name further targets.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CAdvCommand {
 public:
  static constexpr int kArgCount = 32;
  static constexpr int kLinkCount = 16;
  // Id 0 is "none"; every script starts at the command with id 1, which never runs itself.
  static constexpr uint32_t kNoId = 0;
  static constexpr uint32_t kStartId = 1;

  // Copies every field, the id and the cached pointer included.
  void Assign(const CAdvCommand& other) { *this = other; }

  // What running a command reads comes first, in one cache line; the large rest follows.
  uint32_t id = 0;
  int32_t type = 0;
  uint32_t nextId = 0;
  // The command nextId named when this one was added; not owned, and may be null although
  // nextId is set (a target later in the file).
  CAdvCommand* next = nullptr;
  std::array<uint32_t, kLinkCount> links{};
  std::array<int32_t, kArgCount> args{};
  std::array<std::string, kArgCount> sargs;
  // The script editor's own numbers and name; the game only keeps them.
  int32_t editorA = 0;
  int32_t editorB = 0;
  std::string name;
};
