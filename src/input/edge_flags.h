// The edge flags a digital rule reads and writes: the library's exported
// globals, reached by the rule table's EdgeFlag names. State of the library,
// so kept apart from the rule table itself (input/model/digital_rules.h).
#pragma once

#include "input/model/digital_rules.h"

#include <cstdint>

namespace olva::input {

// The exported globals behind the flags, indexed by EdgeFlag.
extern bool* const kEdgeFlagAddress[kUsedEdgeFlagCount];

inline bool& EdgeFlagValue(EdgeFlag flag) noexcept
{
    return *kEdgeFlagAddress[static_cast<int>(flag)];
}

// The flags as they stood when a hand evaluation began: the "previous"
// values for every source it scans, also after an earlier source of the
// scan has moved a flag. Each flag is read at its first use, which always
// comes before the scan can write it, so this equals reading all of them at
// the start, without paying for the flags the scan never reaches.
class EdgeFlagCapture {
public:
    bool operator[](EdgeFlag flag) noexcept
    {
        const uint32_t bit = uint32_t{1} << static_cast<int>(flag);
        if ((m_read & bit) == 0) {
            m_read |= bit;
            if (EdgeFlagValue(flag)) {
                m_values |= bit;
            }
        }
        return (m_values & bit) != 0;
    }

private:
    uint32_t m_read = 0;
    uint32_t m_values = 0;
};
static_assert(kUsedEdgeFlagCount <= 32, "one bit per flag");

}  // namespace olva::input
