#pragma once
// Which playlist line the next and previous track commands select, from the
// selected index (-1 for none) and the number of lines. The commands then
// play whatever line is selected, so an index that cannot be selected (an
// empty playlist) leaves the selection as it was.

namespace viewer::media {

// Whether running past the last line shuts the computer down instead of
// starting again at the first line.
enum class AtPlaylistEnd { Wrap, ShutDown };

struct NextTrackStep {
    int select = -1;        // the line to select; -1 with shutDown
    bool shutDown = false;  // run the shut-down command instead of selecting
};

NextTrackStep NextTrack(int selected, int count, AtPlaylistEnd atEnd);

// The line before the selected one, or the last line from the first one
// (or from none).
int PreviousTrack(int selected, int count);

}  // namespace viewer::media
