// The handlers of the "Музыка" menu, and the double click in the player.

#include "viewer/shell/Form1.h"

#include "viewer/shell/Step.h"

namespace viewer {

void Form1::MusicOption_Click(forms::MenuItem& item) { item.SetChecked(!item.Checked()); }

void Form1::musicStop_Click() {
    Step([&] { return MM1.Object() != nullptr && MM1.Object()->SetURL(""); });
    MM1.SetVisible(false);
    List1.SetVisible(false);
}

// The value is passed on as it is, above 100 or below 0 alike: the player
// keeps what it can play at, the menu goes on stepping from the value.
void Form1::StepVolume(int by) {
    Step([&] {
        if (MM1.Object() == nullptr) return false;
        std::optional<std::int32_t> volume = MM1.Object()->Volume();
        return volume && MM1.Object()->SetVolume(*volume + by);
    });
}

void Form1::MM1_DoubleClick() {
    Step([&] {
        if (MM1.Object() == nullptr) return false;
        std::optional<bool> fullScreen = MM1.Object()->FullScreen();
        return fullScreen && MM1.Object()->SetFullScreen(!*fullScreen);
    });
}

}  // namespace viewer
