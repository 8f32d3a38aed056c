// The last 80 lines said, newest first. While open it shows one of them in the message
// window's place; the talk window opens, pages and closes it.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/effects/StringImage.h"
#include "engine/effects/TextSprite.h"
#include "engine/foundation/SceneObject.h"
#include "game/shell/data/SaveData.h"

class CMessageLog : public CSceneObject {
 public:
  static constexpr size_t kCapacity = 80;

  CMessageLog() = default;
  CMessageLog(const CMessageLog&) = delete;
  CMessageLog& operator=(const CMessageLog&) = delete;
  ~CMessageLog() override;

  void Start() override {}
  void Update() override;
  void Draw() override;

  // To the front; the oldest goes once there are more than 80.
  void Add(const TalkRecord& record);
  void Clear() { m_Records.clear(); }
  // Shows the record at the index at once; false when the index names none.
  bool ShowEntry();
  // Releases what ShowEntry made.
  void ClearShown();

  int GetCount() const { return static_cast<int>(m_Records.size()); }
  // 0 is the newest; null past the end.
  const TalkRecord* GetRecord(int index) const;
  int GetIndex() const { return m_Index; }
  void SetIndex(int index) { m_Index = index; }
  bool IsOpen() const { return m_Open != 0; }
  void SetOpen(bool open) { m_Open = open ? 1 : 0; }

  CTextSprite& GetTextSprite() { return m_Text; }
  CStringImage& GetNameImage() { return m_Name; }

 private:
  std::deque<TalkRecord> m_Records;
  int32_t m_Index = 0;
  uint8_t m_Open = 0;
  CStringImage m_Name;
  CTextSprite m_Text;
};
