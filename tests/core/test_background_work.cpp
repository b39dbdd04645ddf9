// Work beside the caller's thread: the helper thread, the scope that opens it for
// RunBeside, and the syncs that run there while a run writes on.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "core/background_work.h"
#include "core/sync_ahead.h"
#include "platform/platform.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using quintrel::test::ScratchDir;

namespace {

TEST(BackgroundWork, WorkRunsAtOnceWithoutAHelperAndInOrderOnIt) {
  const auto caller = std::this_thread::get_id();
  EXPECT_EQ(RunOn(nullptr, [] { return std::this_thread::get_id(); }).get(), caller);
  EXPECT_EQ(RunBeside([] { return std::this_thread::get_id(); }).get(), caller);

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

TEST(BackgroundWork, ScopesNestAndCloseInTurn) {
  const auto caller = std::this_thread::get_id();
  {
    BackgroundWork outer;
    const auto outerThread = RunBeside([] { return std::this_thread::get_id(); }).get();
    EXPECT_NE(outerThread, caller);
    {
      BackgroundWork inner;
      EXPECT_NE(RunBeside([] { return std::this_thread::get_id(); }).get(), outerThread);
    }
    EXPECT_EQ(RunBeside([] { return std::this_thread::get_id(); }).get(), outerThread);
  }
  EXPECT_EQ(BackgroundWork::OpenHelper(), nullptr);
}

TEST(SyncAhead, CountedWhereItStartsAndAFailureReachesTheOwner) {
  ScratchDir dir;
  platform::FileHandle file = platform::kNoFile;
  ASSERT_EQ(platform::FileCreate(dir.File("journal.jnl"), file), 0);
  std::size_t done = 0;
  ASSERT_EQ(platform::FileWrite(file, "abc", 3, done), 0);

  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "on the helper" : "at once");
    std::optional<BackgroundWork> work;
    if (beside) work.emplace();
    // A good sync: one operation, counted before Wait.
    platform::ClearFault();
    SyncAhead sync;
    sync.Start(file);
    EXPECT_EQ(platform::MutatingOpCount(), 1);
    AwaitSyncsAhead();
    EXPECT_EQ(sync.Wait(), 0);
    EXPECT_EQ(sync.Wait(), 0) << "a second wait gives the same";

    // The sync that is to fail fails for its owner, also after AwaitSyncsAhead.
    platform::SetFault(1, platform::FaultMode::Fail);
    SyncAhead failing;
    failing.Start(file);
    AwaitSyncsAhead();
    EXPECT_NE(failing.Wait(), 0);
    platform::ClearFault();
  }
  platform::FileClose(file);
}

} // namespace
