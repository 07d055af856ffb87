// The budget batch workers share: room in the order asked for, waits that always end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "generation/memory_budget.h"
#include "support/test_threads.h"

namespace seo {
namespace {

TEST(BudgetThreads, HoldsAddUpAndGiveTheirRoomBack) {
    MemoryBudget budget(100);
    {
        MemoryBudget::Hold a = budget.Take(40);
        MemoryBudget::Hold b = budget.Take(60);
        EXPECT_EQ(budget.Held(), 100u);
        b.Resize(10);  // shrinking never waits
        EXPECT_EQ(budget.Held(), 50u);
        MemoryBudget::Hold moved = std::move(a);
        EXPECT_EQ(moved.Bytes(), 40u);
        EXPECT_EQ(budget.Held(), 50u);
    }
    EXPECT_EQ(budget.Held(), 0u);
    EXPECT_EQ(budget.PeakHeld(), 100u);
    // Larger than the whole budget: it goes when nothing else is held.
    MemoryBudget::Hold huge = budget.Take(1000);
    EXPECT_EQ(budget.Held(), 1000u);
}

// A take that does not fit waits until room is given back.
TEST(BudgetThreads, ATakeThatDoesNotFitWaitsForRoom) {
    testing::Watchdog watchdog(300);
    MemoryBudget budget(100);
    std::atomic<bool> released{false};
    std::atomic<bool> sawReleased{false};
    MemoryBudget::Hold first = budget.Take(80);
    std::thread second([&] {
        MemoryBudget::Hold hold = budget.Take(30);
        sawReleased = released.load();
    });
    released = true;
    first = MemoryBudget::Hold();
    second.join();
    EXPECT_TRUE(sawReleased.load());
    EXPECT_EQ(budget.Held(), 0u);
}

// Two holds that both grow past the budget: the older grows at once, the younger after it.
TEST(BudgetThreads, TheOldestHoldAlwaysGrows) {
    testing::Watchdog watchdog(300);
    MemoryBudget budget(100);
    MemoryBudget::Hold older = budget.Take(50);
    MemoryBudget::Hold younger = budget.Take(50);
    std::atomic<bool> olderDone{false};
    std::atomic<bool> sawOlderDone{false};
    std::thread grower([&] {
        younger.Resize(100);
        sawOlderDone = olderDone.load();
        younger = MemoryBudget::Hold();
    });
    older.Resize(100);  // would wait for ever if the younger one's wait held it back
    EXPECT_GE(budget.PeakHeld(), 150u);
    olderDone = true;
    older = MemoryBudget::Hold();
    grower.join();
    EXPECT_TRUE(sawOlderDone.load());
    EXPECT_EQ(budget.Held(), 0u);
}

}  // namespace
}  // namespace seo
