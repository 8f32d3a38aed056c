/*
 * Queues small jobs on a JobThread and checks their order, their thread and when they start. Each
 * job notes its number and thread in a shared Runs, and Finish or the JobThread's destructor
 * brings the test to a point where the results can be compared. Runs is declared before the
 * JobThread, so it outlives jobs that the destructor still runs.
 */
#include "platform/kernel/JobThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the jobs did, in the order they did it, and on which thread.
struct Runs {
  void Note(int job) {
    std::lock_guard<std::mutex> lock(mutex);
    order.push_back(job);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<int> Order() {
    std::lock_guard<std::mutex> lock(mutex);
    return order;
  }
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
};

TEST(JobThread, JobsRunInTheOrderQueuedOnAThreadOfTheirOwn) {
  Runs runs;
  platform::JobThread jobs;
  for (int i = 0; i < 50; ++i) jobs.Queue([&runs, i] { runs.Note(i); });
  jobs.Finish();
  std::vector<int> expected;
  for (int i = 0; i < 50; ++i) expected.push_back(i);
  EXPECT_EQ(runs.Order(), expected);
  // Reads threads without the mutex, which relies on Finish returning only when no job is still
  // running.
  for (const std::thread::id& id : runs.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(JobThread, AHeldQueueStartsNothingUntilFinishReleasesIt) {
  Runs runs;
  platform::JobThread jobs;
  jobs.Queue([&runs] { runs.Note(1); });
  jobs.Finish();
  jobs.Hold(true);
  jobs.Queue([&runs] { runs.Note(2); });
  jobs.Queue([&runs] { runs.Note(3); });
  EXPECT_EQ(runs.Order(), std::vector<int>{1});
  jobs.Finish();
  EXPECT_EQ(runs.Order(), (std::vector<int>{1, 2, 3}));
}

TEST(JobThread, DestroyingRunsWhatIsQueuedAndWhatAJobHoldsGoesOnTheThread) {
  Runs runs;
  std::thread::id freedOn;
  struct Held {
    explicit Held(std::thread::id* on) : on(on) {}
    ~Held() { *on = std::this_thread::get_id(); }
    std::thread::id* on;
  };
  {
    platform::JobThread jobs;
    jobs.Hold(true);
    auto held = std::make_shared<Held>(&freedOn);
    jobs.Queue([&runs, held] { runs.Note(1); });
    // Leaves the queued job with the last reference, so ~Held runs wherever that job is destroyed.
    held.reset();
    jobs.Queue([&runs] { runs.Note(2); });
  }
  EXPECT_EQ(runs.Order(), (std::vector<int>{1, 2}));
  // A default id would mean that ~Held had not run by the time jobs was gone.
  EXPECT_NE(freedOn, std::thread::id());
  EXPECT_NE(freedOn, std::this_thread::get_id());
}

}  // namespace
