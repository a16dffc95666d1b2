/*
 * Turns names into the registry's keys by lower-casing them byte by byte with tolower, compares
 * two names without regard to case the same way, and sorts an action's type string into digital,
 * analog or other.
 */
#include "input/model/names.h"

#include <cctype>
#include <cstddef>

namespace olva::input {

std::string LowerKey(std::string_view name)
{
    std::string key(name);
    for (char& c : key) {
        // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative
        // values, which it does not accept.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept
{
    // Names of different lengths cannot match, so they are refused before any byte is compared.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The match ignores case, so "Boolean" is Digital, "VECTOR2" is Analog, and an empty type is
// Other.
ActionClass ClassifyActionType(std::string_view type)
{
    if (EqualsIgnoreCase(type, "boolean")) {
        return ActionClass::Digital;
    }
    for (std::string_view analog : {"single", "vector1", "vector2", "vector3"}) {
        if (EqualsIgnoreCase(type, analog)) {
            return ActionClass::Analog;
        }
    }
    return ActionClass::Other;
}

}  // namespace olva::input
