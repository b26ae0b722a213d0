#include "control/base/TextBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace control::base {
namespace {

TEST(TextBufferTest, KeepsWhatWasWrittenAcrossGrowth) {
    // Pieces of every length up to past the first room, appended, pushed and
    // written through Room, must read back as the same text a string holds.
    TextBuffer buffer;
    std::string expected;
    for (std::size_t length = 0; length < 300; ++length) {
        const std::string piece(length, static_cast<char>('a' + length % 26));
        buffer.append(piece);
        expected += piece;
        buffer.push_back('|');
        expected += '|';
        char* room = buffer.Room(3);
        room[0] = 'x';
        room[1] = 'y';
        buffer.ExtendTo(room + 2);  // less than the room asked for
        expected += "xy";
    }
    EXPECT_EQ(buffer.view(), expected);
    EXPECT_EQ(buffer.size(), expected.size());
    EXPECT_GE(buffer.capacity(), buffer.size());
}

TEST(TextBufferTest, ClearAndTruncateKeepTheRoom) {
    TextBuffer buffer;
    buffer.append("hello, world");
    buffer.Truncate(5);
    EXPECT_EQ(buffer.view(), "hello");
    buffer.Truncate(50);  // never longer than it is
    EXPECT_EQ(buffer.view(), "hello");
    const std::size_t capacity = buffer.capacity();
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.capacity(), capacity);
    buffer.append("again");
    EXPECT_EQ(buffer.view(), "again");
}

}  // namespace
}  // namespace control::base
