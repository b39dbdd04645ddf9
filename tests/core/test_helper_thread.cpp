// Work beside the caller's thread: the helper thread, and the syncs that run there
// while a run writes on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/helper_thread.h"
#include "core/sync_ahead.h"
#include "platform/platform.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using quintrel::test::ScratchDir;

namespace {

TEST(HelperThread, WorkRunsAtOnceWithoutAHelperAndInOrderOnIt) {
  const auto caller = std::this_thread::get_id();
  EXPECT_EQ(RunOn(nullptr, [] { return std::this_thread::get_id(); }).get(), caller);

  std::vector<int> order;
  std::vector<std::future<void>> done;
  {
    HelperThread helper;
    for (int i = 0; i < 50; ++i) done.push_back(RunOn(&helper, [&order, i] { order.push_back(i); }));
    EXPECT_NE(RunOn(&helper, [] { return std::this_thread::get_id(); }).get(), caller);
  }
  // Everything given was done before the helper went.
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (auto& d : done) EXPECT_EQ(d.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

TEST(SyncAhead, CountedWhereItStartsAndAFailureReachesTheOwner) {
  ScratchDir dir;
  platform::FileHandle file = platform::kNoFile;
  ASSERT_EQ(platform::FileCreate(dir.File("journal.jnl"), file), 0);
  std::size_t done = 0;
  ASSERT_EQ(platform::FileWrite(file, "abc", 3, done), 0);

  HelperThread helper;
  // A good sync: one operation, counted where it starts, before Wait.
  platform::ClearFault();
  SyncAhead sync;
  sync.Start(file, helper);
  EXPECT_EQ(platform::MutatingOpCount(), 1);
  EXPECT_EQ(sync.Wait(), 0);
  EXPECT_EQ(sync.Wait(), 0) << "a second wait gives the same";

  // The sync that is to fail fails for its owner.
  platform::SetFault(1, platform::FaultMode::Fail);
  SyncAhead failing;
  failing.Start(file, helper);
  EXPECT_NE(failing.Wait(), 0);
  platform::ClearFault();
  platform::FileClose(file);
}

} // namespace
