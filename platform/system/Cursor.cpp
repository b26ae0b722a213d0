/*
 * Moves the display counter by one per call and returns the new value. DisplayCursor tells its
 * observer only when visibility changes, so from 0 a hide gives -1 and the observer hears false,
 * while going from -1 to -2 it hears nothing. FakeCursor records every call.
 */
#include "platform/system/Cursor.h"

namespace platform {

int DisplayCursor::ShowCursor(bool show) {
    const bool wasVisible = Visible();
    counter_ += show ? 1 : -1;
    if (observer_ && Visible() != wasVisible) observer_(Visible());
    return counter_;
}

int FakeCursor::ShowCursor(bool show) {
    calls.push_back(show);
    counter += show ? 1 : -1;
    return counter;
}

}  // namespace platform
