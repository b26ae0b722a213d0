#pragma once
// Windows' virtual-key codes for Qt's keys, for every front end that turns
// Qt's key events into the key codes its windows expect.

namespace platform {

// The virtual-key code of a Qt key; 0 for a key without one.
int VirtualKeyOf(int qtKey);

}  // namespace platform
