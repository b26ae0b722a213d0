#pragma once
// A small JSON writer for the scenario driver's dump.

#include <cstdint>
#include <string>
#include <string_view>

namespace viewer::script {

// A JSON string literal of a UTF-8 text; invalid bytes become U+FFFD, so the
// output is always valid JSON whatever a file name holds.
std::string JsonString(std::string_view text);

}  // namespace viewer::script
