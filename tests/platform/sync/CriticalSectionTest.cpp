/*
 * Checks that a critical section lets its owner enter again and keeps other threads out, and that
 * entering a deleted section does nothing.
 */
#include "platform/sync/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace platform;

TEST(CriticalSection, OwnerMayEnterAgainAndOthersWait) {
    CRITICAL_SECTION section{};
    InitializeCriticalSection(&section);
    int counter = 0;
    {
        CriticalSectionLock outer(section);
        CriticalSectionLock inner(section);   // the owner enters again without blocking
        ++counter;
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Reading and writing counter in two steps would lose updates if two threads overlapped.
        // The total of 4001, the earlier increment plus 4 × 1000, shows the section kept them
        // apart.
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                EnterCriticalSection(&section);
                int seen = counter;
                counter = seen + 1;
                LeaveCriticalSection(&section);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 4001);
    DeleteCriticalSection(&section);
    EXPECT_EQ(section.mutex, nullptr);
    EnterCriticalSection(&section);   // a deleted section is ignored, not a crash
    LeaveCriticalSection(&section);
}
