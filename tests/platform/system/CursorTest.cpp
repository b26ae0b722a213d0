/*
 * Drives DisplayCursor and FakeCursor with the same ShowCursor calls and expects both to keep a
 * counter. Showing adds one, hiding subtracts one, the new count is returned, and the cursor is
 * visible while the count is zero or above. The observer hears only changes of visibility, and the
 * fake also records each call.
 */
#include "platform/system/Cursor.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CursorTest, CounterAsShowCursorKeepsIt) {
    struct Case {
        std::vector<bool> calls;
        std::vector<int> returned;
        bool visible;
        std::vector<bool> changes;  // what the observer is told
    } const cases[] = {
        {{false}, {-1}, false, {false}},
        {{false, true}, {-1, 0}, true, {false, true}},
        {{true}, {1}, true, {}},
        {{true, false}, {1, 0}, true, {}},
        {{false, false, true}, {-1, -2, -1}, false, {false}},  // hidden twice needs showing twice
        {{false, false, true, true}, {-1, -2, -1, 0}, true, {false, true}},
    };
    for (const auto& c : cases) {
        DisplayCursor cursor;
        FakeCursor fake;
        std::vector<bool> changes;
        cursor.SetObserver([&](bool visible) { changes.push_back(visible); });
        std::vector<int> returned, fakeReturned;
        for (const bool show : c.calls) {
            returned.push_back(cursor.ShowCursor(show));
            fakeReturned.push_back(fake.ShowCursor(show));
        }
        EXPECT_EQ(returned, c.returned);
        EXPECT_EQ(fakeReturned, c.returned);
        EXPECT_EQ(cursor.Visible(), c.visible);
        EXPECT_EQ(fake.Visible(), c.visible);
        // For {true, false} the count goes 1 then 0 and stays visible throughout, so the observer
        // hears nothing.
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(fake.calls, c.calls);
    }
}

}  // namespace
}  // namespace platform
