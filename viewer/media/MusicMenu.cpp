// The handlers of the "Музыка" menu.

#include "viewer/shell/Form1.h"

namespace viewer {

void Form1::MusicOption_Click(forms::MenuItem& item) { item.SetChecked(!item.Checked()); }

}  // namespace viewer
