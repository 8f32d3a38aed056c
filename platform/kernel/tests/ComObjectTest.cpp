/*
 * Checks the shared reference count with objects that count their own destruction and, in Hooked,
 * the calls of the final hook. The counters live in a Counts on the test's stack, outside the
 * object, so they can still be read once the object has deleted itself. A new object starts with
 * one reference, so the tests release once more than they add.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/kernel/Unknown.h"

namespace {

struct Counts {
  std::atomic<int> hooks{0};
  std::atomic<int> destroyed{0};
};

class Plain : public platform::ComObject<IUnknown> {
 public:
  explicit Plain(Counts& counts) : m_counts(counts) {}
  ~Plain() override { ++m_counts.destroyed; }

 protected:
  Counts& m_counts;
};

// Tells its counts, then lets the base delete it.
class Hooked final : public Plain {
 public:
  using Plain::Plain;

 protected:
  void FinalRelease() override {
    ++m_counts.hooks;
    // Comes last, because the base deletes this object and m_counts goes with it.
    Plain::FinalRelease();
  }
};

TEST(ComObject, TheLastReleaseDeletesThroughTheDefaultHook) {
  Counts counts;
  auto* object = new Plain(counts);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(counts.destroyed, 0);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(counts.destroyed, 1);
}

TEST(ComObject, ASubclassHookRunsOnceAtTheLastReleaseAndDeletes) {
  Counts counts;
  auto* object = new Hooked(counts);
  object->AddRef();
  object->AddRef();
  EXPECT_EQ(object->Release(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(counts.hooks, 0);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(counts.hooks, 1);
  EXPECT_EQ(counts.destroyed, 1);
}

TEST(ComObject, HookRunsOnceWhenThreadsRaceToTheLastRelease) {
  Counts counts;
  auto* object = new Hooked(counts);
  constexpr int kThreads = 8;
  // Seven added to the creation's one: a reference for each of the eight threads.
  for (int i = 1; i < kThreads; ++i) object->AddRef();
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      // The thread's own reference keeps the count above zero through these pairs, so the deletion
      // can come only from one of the final releases below.
      for (int k = 0; k < 1000; ++k) {
        object->AddRef();
        object->Release();
      }
      object->Release();
    });
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counts.hooks, 1);
  EXPECT_EQ(counts.destroyed, 1);
}

TEST(ComObject, AnswersNoOtherInterface) {
  Counts counts;
  auto* object = new Plain(counts);
  // A non-null start value, so the null seen later shows that the call wrote it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(IID{}, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  object->Release();
}

}  // namespace
