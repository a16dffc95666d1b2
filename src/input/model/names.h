// Names as the registry keys them: lower-cased byte by byte, compared without
// regard to ASCII case, what an action's type makes of it, and the two hands.
// Pure: the registry, the document checks and olva-check all key names this
// way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace olva::input {

// Lower-cases byte by byte with tolower, as every registry key is.
std::string LowerKey(std::string_view name);
// Equal length and equal bytes after tolower on both sides.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;

// What an action's type makes of it, decided once when the action is created
// (the type never changes afterwards).
enum class ActionClass : uint8_t {
    Digital,  // "boolean"
    Analog,   // "single", "vector1", "vector2", "vector3"
    Other,    // anything else, "<unset>" among them: every query refuses it
};

ActionClass ClassifyActionType(std::string_view type);

enum class Hand : uint8_t { Left, Right };

}  // namespace olva::input
