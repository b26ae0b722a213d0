/*
 * Formats an Error for people, appending chunk path and offset when a chunk is set.
 */
#include "plugin/djvu/Error.h"

namespace djvu {

std::string Error::describe() const {
    std::string text = message;
    if (!chunk.empty()) text += " (chunk " + chunk + ", offset " + std::to_string(offset) + ")";
    return text;
}

}  // namespace djvu
