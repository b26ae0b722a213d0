// The handlers of the "Закладки" menu.

#include "viewer/bookmarks/zakladkiFrm.h"
#include "viewer/shell/Application.h"
#include "viewer/shell/Form1.h"

namespace viewer {

zakladkiFrm& Form1::Bookmarks() {
    // Load creates the window the first time and returns it afterwards.
    return *static_cast<zakladkiFrm*>(app_.Load("zakladkiFrm"));
}

void Form1::zakladkiAdd_Click() { Bookmarks().List1.AddItem(Dir1.Path()); }

void Form1::zakladkiShow_Click() { Bookmarks().SetVisible(true); }

}  // namespace viewer
