// The handlers of the "Файл" menu.

#include "viewer/shell/Form1.h"

namespace viewer {

void Form1::exit_Click() { EndProgram(); }

void Form1::last_file_Click() { RestoreLastFile(); }

}  // namespace viewer
