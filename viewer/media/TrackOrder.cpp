#include "viewer/media/TrackOrder.h"

namespace viewer::media {

NextTrackStep NextTrack(int selected, int count, AtPlaylistEnd atEnd) {
    // The last line selected, or an empty playlist: past the end.
    if (selected + 2 > count) {
        if (atEnd == AtPlaylistEnd::ShutDown) return {-1, true};
        return {0, false};
    }
    return {selected + 1, false};
}

int PreviousTrack(int selected, int count) { return selected - 1 >= 0 ? selected - 1 : count - 1; }

}  // namespace viewer::media
