// A process-wide cache of decoded picture files, keyed by file name (byte for byte). Each picture
// is held by its own loader, which can read it ahead on an idle-priority thread; users take a
// picture with a reference and give it back, and pictures nobody holds are dropped least
// recently used first once the decoded total passes the limit. The cache is meant for one
// thread; the loaders' threads touch only their own pictures.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/Event.h"
#include "engine/foundation/ThreadBase.h"
#include "engine/graphics/picture/ImageFile.h"

class CImageFileLoader : public CThreadBase {
 public:
  CImageFileLoader();
  ~CImageFileLoader() override;

  void ThreadProc() override;

  CImageFile* GetImage();
  // Decoded bytes (pixel rows and alpha rows); 0 while nothing is loaded.
  int GetDataSize();
  bool HasImage();
  void Unload();
  bool LoadNow(const std::string& name);
  void LoadAsync(const std::string& name);

 private:
  // Before any use of the picture: a background load still going is raised to the top
  // priority and finished first. A thread that has been started but has not yet taken the
  // lock counts as going, so a half-loaded picture is never handed out.
  void _Access();

  CImageFile m_Image;
  std::string m_Name;
  bool m_Loaded = false;
  CCriticalSection m_LoadLock;
  CManualResetEvent m_Settled;  // set while no background load is pending
};

class CImageFileCacheControl {
 public:
  CImageFileCacheControl();
  ~CImageFileCacheControl();
  CImageFileCacheControl(const CImageFileCacheControl&) = delete;
  CImageFileCacheControl& operator=(const CImageFileCacheControl&) = delete;

  CImageFileCacheControl& SetLimit(uint32_t bytes);
  // The picture with one more reference, loaded on this thread when it is not cached; null
  // for an empty name. A file that fails to load still gives its (empty) picture.
  CImageFile* Load(const std::string& name);
  // Starts reading the file ahead when it is not cached; a later Load finds it.
  void Preload(const std::string& name);
  void Release(CImageFile* image);
  void ReleaseAll();
  bool Contains(const std::string& name) const;
  // Drops unreferenced pictures, least recently used first, until the total fits the limit.
  void Trim();
  // Drops every unreferenced picture, whatever the limit.
  void Purge();

  // Tests.
  int GetReferenceCount(const std::string& name) const;
  size_t GetItemCount() const { return m_Items.size(); }

 private:
  struct Item {
    std::string name;
    CImageFileLoader loader;
    int references = 0;
  };

  uint32_t m_Limit = 10485760;
  std::list<std::unique_ptr<Item>> m_Items;  // least recently used first
  CCriticalSection m_Lock;
};

CImageFileCacheControl& GetImageFileCache();
