// Qt keys become the virtual-key codes both the form binder and the window
// layer hand on.

#include "platform/qtwindow/VirtualKeys.h"

#include <Qt>
#include <gtest/gtest.h>

namespace {

// One expected pair, a Qt key and its virtual-key code, where 0 means no code.
struct KeyRow {
    int qtKey;
    int virtualKey;
};

TEST(VirtualKeys, QtKeysMapToTheirCodes) {
    // Key_Equal and Key_Plus share 0xBB, as do Key_Underscore and Key_Minus. F25, Launch0 and
    // unknown keys give 0.
    const KeyRow rows[] = {
        {Qt::Key_A, 'A'},          {Qt::Key_Z, 'Z'},         {Qt::Key_0, '0'},        {Qt::Key_9, '9'},
        {Qt::Key_F1, 0x70},        {Qt::Key_F12, 0x7B},      {Qt::Key_F24, 0x87},     {Qt::Key_Return, 0x0D},
        {Qt::Key_Enter, 0x0D},     {Qt::Key_Escape, 0x1B},   {Qt::Key_Delete, 0x2E},  {Qt::Key_Insert, 0x2D},
        {Qt::Key_Left, 0x25},      {Qt::Key_Down, 0x28},     {Qt::Key_PageUp, 0x21},  {Qt::Key_Plus, 0xBB},
        {Qt::Key_Minus, 0xBD},     {Qt::Key_Alt, 0x12},      {Qt::Key_5, 0x35},       {Qt::Key_F25, 0},
        {Qt::Key_Launch0, 0},      {Qt::Key_unknown, 0},     {Qt::Key_Equal, 0xBB},   {Qt::Key_Underscore, 0xBD},
    };
    // On failure, the Qt key is printed in hex to show which row failed.
    for (const KeyRow& row : rows) EXPECT_EQ(platform::VirtualKeyOf(row.qtKey), row.virtualKey) << std::hex << row.qtKey;
}

}  // namespace
