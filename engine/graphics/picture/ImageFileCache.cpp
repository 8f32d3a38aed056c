/*
 * Keeps decoded pictures in a list ordered from least to most recently used and hands them out by
 * reference count. An item's loader reads the file on the calling thread or on an idle-priority
 * thread of its own, and its event stays unset while such a background load is pending. Accesses
 * wait for that event first and take the load lock second. Adding or releasing a picture ends in a
 * trim, so eviction happens on the caller's thread.
 */
#include "engine/graphics/picture/ImageFileCache.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Singleton.h"
#include "platform/kernel/Thread.h"

CImageFileLoader::CImageFileLoader() {
  // Starts settled because no load is pending; otherwise the first load would wait forever in
  // _Access, which it reaches through Unload.
  m_Settled.Create();
  m_Settled.Set();
}

// The thread works on members that are destroyed after this body, so it is stopped first.
CImageFileLoader::~CImageFileLoader() { Stop(); }

void CImageFileLoader::ThreadProc() {
  {
    CCriticalLock lock(&m_LoadLock);
    if (m_Image.Open(m_Name)) {
      m_Loaded = true;
    } else {
      m_Image.Close();
      m_Name.clear();
      m_Loaded = false;
    }
  }
  // Set on failure too, and after the lock is released, so a woken waiter can take the lock at
  // once.
  m_Settled.Set();
}

// Must not be called with m_LoadLock held: the loading thread needs that lock to finish, and both
// would wait forever.
void CImageFileLoader::_Access() {
  if (m_Settled.IsSet()) return;
  if (IsRunning()) SetPriority(THREAD_PRIORITY_TIME_CRITICAL);
  m_Settled.Wait(INFINITE);
}

CImageFile* CImageFileLoader::GetImage() {
  _Access();
  return &m_Image;
}

int CImageFileLoader::GetDataSize() {
  _Access();
  CCriticalLock lock(&m_LoadLock);
  return m_Loaded ? m_Image.GetDataSize() : 0;
}

bool CImageFileLoader::HasImage() {
  _Access();
  CCriticalLock lock(&m_LoadLock);
  return m_Image.GetBits() != nullptr;
}

void CImageFileLoader::Unload() {
  _Access();
  CCriticalLock lock(&m_LoadLock);
  m_Image.Close();
  m_Name.clear();
  m_Loaded = false;
}

bool CImageFileLoader::LoadNow(const std::string& name) {
  Unload();
  CCriticalLock lock(&m_LoadLock);
  m_Name = name;
  if (m_Image.Open(m_Name)) {
    m_Loaded = true;
    return true;
  }
  m_Image.Close();
  m_Name.clear();
  m_Loaded = false;
  return false;
}

void CImageFileLoader::LoadAsync(const std::string& name) {
  Unload();
  {
    CCriticalLock lock(&m_LoadLock);
    m_Name = name;
  }
  // Reset comes before Start: a quick thread could otherwise finish first, its Set would be wiped,
  // and later accesses would hang.
  m_Settled.Reset();
  if (!Start(THREAD_PRIORITY_IDLE)) {
    // No thread: load here, so the picture is never left pending.
    CCriticalLock lock(&m_LoadLock);
    m_Loaded = m_Image.Open(m_Name);
    if (!m_Loaded) {
      m_Image.Close();
      m_Name.clear();
    }
    m_Settled.Set();
  }
}

CImageFileCacheControl::CImageFileCacheControl() = default;

CImageFileCacheControl::~CImageFileCacheControl() {
  // Purge keeps referenced items, so the counts are cleared first; pictures still held by users
  // become invalid here.
  for (auto& item : m_Items) item->references = 0;
  Trim();
  Purge();
}

CImageFileCacheControl& CImageFileCacheControl::SetLimit(uint32_t bytes) {
  m_Limit = bytes;
  return *this;
}

CImageFile* CImageFileCacheControl::Load(const std::string& name) {
  if (name.empty()) return nullptr;
  for (auto it = m_Items.begin(); it != m_Items.end(); ++it) {
    if ((*it)->name != name) continue;
    // Moving the item to the back marks it most recently used. Only the owning pointer moves, so
    // pictures handed out earlier stay valid.
    std::unique_ptr<Item> item = std::move(*it);
    m_Items.erase(it);
    ++item->references;
    CImageFile* image = item->loader.GetImage();
    m_Items.push_back(std::move(item));
    return image;
  }
  auto item = std::make_unique<Item>();
  item->name = name;
  // Counted before Trim, which could otherwise evict the new item and leave added dangling.
  item->references = 1;
  // The result is ignored: a failed file stays as an empty picture of 0 bytes, and later loads of
  // that name don't retry it while it is cached.
  item->loader.LoadNow(name);
  Item* added = item.get();
  m_Items.push_back(std::move(item));
  Trim();
  return added->loader.GetImage();
}

void CImageFileCacheControl::Preload(const std::string& name) {
  if (name.empty() || Contains(name)) return;
  auto item = std::make_unique<Item>();
  item->name = name;
  item->references = 0;
  item->loader.LoadAsync(name);
  m_Items.push_back(std::move(item));
  Trim();
}

void CImageFileCacheControl::Release(CImageFile* image) {
  for (auto& item : m_Items) {
    if (item->loader.GetImage() != image) continue;
    if (--item->references < 0) DebugPrintf("CImageFileCacheControl::Release() 参照数がマイナス");
    break;
  }
  Trim();
}

void CImageFileCacheControl::ReleaseAll() {
  for (auto& item : m_Items) item->references = 0;
  Trim();
}

bool CImageFileCacheControl::Contains(const std::string& name) const {
  for (const auto& item : m_Items)
    if (item->name == name) return true;
  return false;
}

void CImageFileCacheControl::Trim() {
  uint64_t total = 0;
  for (auto& item : m_Items) total += static_cast<uint64_t>(item->loader.GetDataSize());
  if (total <= m_Limit) return;
  // With the default limit of 10485760 and three pictures of 4000000 bytes, the sum is 12000000;
  // dropping the oldest unreferenced one leaves 8000000 and the walk stops. Referenced pictures
  // are skipped, so the total can stay above the limit.
  for (auto it = m_Items.begin(); it != m_Items.end();) {
    if ((*it)->references > 0) {
      ++it;
      continue;
    }
    uint64_t size = static_cast<uint64_t>((*it)->loader.GetDataSize());
    (*it)->loader.Unload();
    it = m_Items.erase(it);
    total -= size;
    if (total <= m_Limit) break;
  }
}

void CImageFileCacheControl::Purge() {
  for (auto it = m_Items.begin(); it != m_Items.end();) {
    if ((*it)->references > 0) {
      ++it;
      continue;
    }
    (*it)->loader.Unload();
    it = m_Items.erase(it);
  }
}

int CImageFileCacheControl::GetReferenceCount(const std::string& name) const {
  for (const auto& item : m_Items)
    if (item->name == name) return item->references;
  return 0;
}

CImageFileCacheControl& GetImageFileCache() { return EngineSingleton<CImageFileCacheControl>(); }
