// The clock and title marquee of Timer1, and Timer2.

#include "viewer/shell/Form1.h"
#include "viewer/shell/Step.h"
#include "viewer/shell/TextRules.h"

namespace viewer {

// Timers

void Form1::Timer1_Timer() {
    Step([&] {
        platform::ui::LocalDateTime now = services_.regional.Now();
        Label3.SetCaption(services_.regional.FormatTime(now));
        Label2.SetCaption(services_.regional.FormatDate(now));
        return true;
    });
    // The reduced program's tick is the clock alone.
    if (traits_.edition == Edition::Reduced) return;
    PlaybackTick();
    Step([&] {
        SetCaption(RotateLeft(Caption()));
        return true;
    });
    Step([&] {
        // The socket's number is read and dropped: the path label keeps
        // naming the selected file.
        return Win1.Object() != nullptr && Win1.Object()->NumericProperty9().has_value();
    });
}

void Form1::Timer2_Timer() { timer2Fired_ = true; }

}  // namespace viewer
