#pragma once
// One step of a handler whose failure is skipped: the handler goes on with
// its next step. A step returns true when done and false when a platform
// call reported failure (an error code, an empty result, a missing
// component). A host failure thrown through the platform (std::system_error,
// as the standard library's file and stream calls report theirs) counts as
// a failed step too. Any other exception is a fault of the program itself
// and goes on up, so it is seen rather than swallowed.

#include <system_error>
#include <type_traits>

namespace viewer {

template <class F>
bool Step(F&& step) {
    static_assert(std::is_same_v<decltype(step()), bool>, "a step returns whether it succeeded");
    try {
        return step();
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace viewer
