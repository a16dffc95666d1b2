/*
 * Defines each exported edge flag as a C-linkage bool that starts false, through the
 * OLVA_EDGE_FLAGS list, plus the address table through which EdgeFlagValue reaches them by
 * EdgeFlag.
 */
#include "input/edge_flags.h"

extern "C" {
#define OLVA_DEFINE_EDGE_FLAG_(flag) bool flag = false;
OLVA_EDGE_FLAGS(OLVA_DEFINE_EDGE_FLAG_)
#undef OLVA_DEFINE_EDGE_FLAG_
}

namespace olva::input {

// Entry order must follow EdgeFlag's numbering, because EdgeFlagValue and the capture bits index
// by it.
bool* const kEdgeFlagAddress[kUsedEdgeFlagCount] = {
    &_rightTriggerPressed, &_rightGripPressed, &_rightThumbPressed, &_aButtonPressed, &_bButtonPressed,
    &_leftTriggerPressed, &_leftGripPressed, &_leftThumbPressed, &_xButtonPressed, &_yButtonPressed,
    &_menuButtonPressed, &_aButtonTouched, &_bButtonTouched, &_xButtonTouched, &_yButtonTouched,
    &_rightTriggerTouched, &_leftTriggerTouched, &_rightThumbTouched, &_leftThumbTouched,
    &_rightJoystickEast, &_rightJoystickWest, &_rightJoystickNorth, &_rightJoystickSouth,
    &_leftJoystickEast, &_leftJoystickWest, &_leftJoystickNorth, &_leftJoystickSouth,
};

}  // namespace olva::input
