// Which line next and previous track select.
#include "viewer/media/TrackOrder.h"

#include <gtest/gtest.h>

namespace viewer::media {
namespace {

struct NextCase {
    int selected, count;
    AtPlaylistEnd atEnd;
    int select;
    bool shutDown;
};

TEST(TrackOrderTest, NextTrack) {
    const NextCase cases[] = {
        // Inside the list: one line on, whatever the option says.
        {0, 3, AtPlaylistEnd::Wrap, 1, false},
        {1, 3, AtPlaylistEnd::ShutDown, 2, false},
        // Nothing selected in a filled list: the first line, even with shut-down on.
        {-1, 3, AtPlaylistEnd::Wrap, 0, false},
        {-1, 3, AtPlaylistEnd::ShutDown, 0, false},
        // The last line: wrap, or shut down.
        {2, 3, AtPlaylistEnd::Wrap, 0, false},
        {2, 3, AtPlaylistEnd::ShutDown, -1, true},
        {0, 1, AtPlaylistEnd::Wrap, 0, false},
        {0, 1, AtPlaylistEnd::ShutDown, -1, true},
        // An empty playlist is past its end.
        {-1, 0, AtPlaylistEnd::Wrap, 0, false},
        {-1, 0, AtPlaylistEnd::ShutDown, -1, true},
    };
    for (const NextCase& c : cases) {
        const NextTrackStep step = NextTrack(c.selected, c.count, c.atEnd);
        SCOPED_TRACE(::testing::Message() << c.selected << " of " << c.count);
        EXPECT_EQ(step.shutDown, c.shutDown);
        if (!c.shutDown) EXPECT_EQ(step.select, c.select);
    }
}

TEST(TrackOrderTest, PreviousTrackWrapsToTheLastLine) {
    const struct {
        int selected, count, select;
    } cases[] = {
        {2, 3, 1}, {1, 3, 0},
        {0, 3, 2},    // the first line: the last
        {-1, 3, 2},   // none selected: the last
        {0, 1, 0},
        {-1, 0, -1},  // empty: none, which selects nothing
    };
    for (const auto& c : cases) EXPECT_EQ(PreviousTrack(c.selected, c.count), c.select) << c.selected << " of " << c.count;
}

}  // namespace
}  // namespace viewer::media
