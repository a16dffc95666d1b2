// Which runtime input fills each of a hand's three analog slots, by
// controller kind. The library's update reads the slots through this table,
// and the diagnostics library reads a live frame with the same one, so the
// two never disagree on where a trigger or a stick comes from.
#pragma once

#include <olva/olva_framework.h>

#include <cstdint>

namespace olva::input {

// A slot is read only when the runtime reports its input id configured with
// one of the mask's bits in the lowest byte.
struct AnalogSlotSource {
    int slot;
    uint32_t inputId;
    uint8_t configurationMask;
};

// In the order they are read: position, trigger, grip.
inline constexpr AnalogSlotSource kTouchControllerSlots[3] = {
    {0, 5, 0x8},
    {1, 4, 0xC},
    {2, 3, 0xC},
};
inline constexpr AnalogSlotSource kJoystickControllerSlots[3] = {
    {0, 9, 0x8},
    {1, 8, 0xC},
    {2, 7, 0xC},
};

// The three slots of a controller kind, or null for kinds without analog
// slots (the gamepad, "other", none).
constexpr const AnalogSlotSource* AnalogSlotsOf(OLVA_Device_InputType inputType) noexcept
{
    return inputType == OLVA_INPUT_TYPE_JOYSTICK ? kJoystickControllerSlots
           : inputType == OLVA_INPUT_TYPE_TOUCH  ? kTouchControllerSlots
                                                 : nullptr;
}

// Whether a configuration the runtime reports lets the slot be read.
constexpr bool SlotConfigured(const AnalogSlotSource& source, uint64_t configuration) noexcept
{
    return (configuration & 0xFF & source.configurationMask) != 0;
}

}  // namespace olva::input
