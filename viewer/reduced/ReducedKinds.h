#pragma once
// The file kinds of the reduced program: eight, each compared exactly, some
// on the file's name and some on the path label.

#include <span>
#include <string_view>

namespace viewer {

enum class ReducedKind {
    AnimatedPicture = 1,
    BatchFile,
    Program,
    WebPage,
    Picture,
    AudioVideo,
    Text,
    FlashMovie,
};

// What a kind's endings are compared with.
enum class ReducedTested { Name, PathLabel };

struct ReducedKindRow {
    ReducedKind kind;
    ReducedTested tested;
    std::span<const std::string_view> endings;
};

// The kinds in the order the file selection tests them.
std::span<const ReducedKindRow> ReducedKinds();

// Whether the text ends with one of the row's endings, compared exactly.
bool Matches(const ReducedKindRow& row, std::string_view text);

}  // namespace viewer
