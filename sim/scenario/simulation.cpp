/*
 * Answers runtime input queries from a scripted scenario. The constructor takes ownership of the
 * Scenario, and AdvanceFrame moves the frame counter forward, applying each keyframe into the
 * per-slot controller states when its frame is reached. Each query turns a device type into a slot
 * with SlotOf. Addressed then checks that the slot's controller is present and that its kind's
 * number matches the requested input type. Digital answers map the control set to mask bits with
 * ControlMask, and analog answers choose stick, trigger or grip by the kind's ids from
 * AnalogIdsOf.
 */
#include "simulation.h"

#include <utility>

namespace olva::sim {

namespace {

// Bit numbers by Control (trigger, grip, a, b, x, y, menu, thumbstick).
constexpr uint8_t kTouchBits[kControlCount] = {4, 3, 1, 2, 3, 4, 2, 5};
constexpr uint8_t kJoystickBits[kControlCount] = {8, 7, 1, 2, 3, 4, 6, 9};

}  // namespace

OLVA_DeviceType DeviceTypeOf(Slot slot)
{
    switch (slot) {
    case Slot::Right:
        return OLVA_DEVICE_TYPE_RIGHT_CONTROLLER;
    case Slot::Left:
        return OLVA_DEVICE_TYPE_LEFT_CONTROLLER;
    case Slot::Gamepad:
        return OLVA_DEVICE_TYPE_GAMEPAD;
    }
    // Reached only for a Slot value outside the three enumerators.
    return -1;
}

std::optional<Slot> SlotOf(OLVA_DeviceType device)
{
    switch (device) {
    case OLVA_DEVICE_TYPE_RIGHT_CONTROLLER:
        return Slot::Right;
    case OLVA_DEVICE_TYPE_LEFT_CONTROLLER:
        return Slot::Left;
    case OLVA_DEVICE_TYPE_GAMEPAD:
        return Slot::Gamepad;
    default:
        return std::nullopt;
    }
}

uint64_t ControlMask(Kind kind, ControlSet controls)
{
    // Every kind other than Touch uses the joystick table, so Joystick and Gamepad report the same
    // bits.
    const uint8_t* bits = kind == Kind::Touch ? kTouchBits : kJoystickBits;
    uint64_t mask = 0;
    for (std::size_t c = 0; c < kControlCount; ++c) {
        if ((controls & Bit(static_cast<Control>(c))) != 0) {
            // Example for Touch with A and Trigger set: control indexes 2 and 0 give bits 1 and 4,
            // so the mask is 0x12. Controls that share a bit, such as Touch b and menu, simply set
            // that bit once.
            mask |= uint64_t{1} << bits[c];
        }
    }
    return mask;
}

AnalogIds AnalogIdsOf(Kind kind)
{
    if (kind == Kind::Touch) {
        return {5, 4, 3};
    }
    return {9, 8, 7};
}

Simulation::Simulation(Scenario scenario) : m_scenario(std::move(scenario)) {}

void Simulation::AdvanceFrame()
{
    // The first call moves the frame from -1 to 0, so a keyframe at frame 0 applies on that first
    // call. The timeline is strictly ascending and the frame rises by one per call, so at most one
    // keyframe can match. With frames {0, 5}, calls 1 and 6 apply them and calls 2 to 5 change
    // nothing.
    ++m_frame;
    if (m_nextKeyframe < m_scenario.timeline.size() && m_scenario.timeline[m_nextKeyframe].frame == m_frame) {
        const Keyframe& keyframe = m_scenario.timeline[m_nextKeyframe++];
        for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
            if (keyframe.changes[slot]) {
                // Changes build up: fields a keyframe leaves out keep their earlier values for all
                // later frames.
                keyframe.changes[slot]->ApplyTo(m_states[slot]);
            }
        }
    }
}

int32_t Simulation::SupportedDevices(uint64_t* mask) const
{
    if (mask == nullptr) {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    uint64_t devices = 0;
    for (Slot slot : kSlots) {
        if (m_scenario.controllers[static_cast<std::size_t>(slot)]) {
            devices |= uint64_t{1} << DeviceTypeOf(slot);
        }
    }
    *mask = devices;
    return 0;
}

int32_t Simulation::DeviceInputType(OLVA_DeviceType device, uint64_t* inputType) const
{
    const std::optional<Slot> slot = SlotOf(device);
    // Unlike IsConnected, this fails when the slot's controller is absent.
    if (inputType == nullptr || !slot || !m_scenario.controllers[static_cast<std::size_t>(*slot)]) {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    *inputType = static_cast<uint64_t>(*m_scenario.controllers[static_cast<std::size_t>(*slot)]);
    return 0;
}

int32_t Simulation::IsConnected(OLVA_DeviceType device, uint32_t* connected) const
{
    const std::optional<Slot> slot = SlotOf(device);
    if (connected == nullptr || !slot) {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    const auto index = static_cast<std::size_t>(*slot);
    *connected = m_scenario.controllers[index] && m_states[index].connected ? 1 : 0;
    return 0;
}

const ControllerState* Simulation::Addressed(OLVA_DeviceType device, OLVA_Device_InputType inputType,
                                             Kind* kind) const
{
    const std::optional<Slot> slot = SlotOf(device);
    if (!slot) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(*slot);
    const std::optional<Kind>& present = m_scenario.controllers[index];
    // This compares the Kind's numeric value (2, 3 or 4) with the requested input type.
    if (!present || static_cast<OLVA_Device_InputType>(*present) != inputType) {
        return nullptr;
    }
    *kind = *present;
    return &m_states[index];
}

int32_t Simulation::ClickStates(OLVA_DeviceType device, OLVA_Device_InputType inputType, uint64_t* states) const
{
    Kind kind{};
    const ControllerState* state = Addressed(device, inputType, &kind);
    if (states == nullptr || state == nullptr) {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    *states = state->connected ? ControlMask(kind, state->pressed) : 0;
    return 0;
}

int32_t Simulation::TouchStates(OLVA_DeviceType device, OLVA_Device_InputType inputType, uint64_t* states) const
{
    Kind kind{};
    const ControllerState* state = Addressed(device, inputType, &kind);
    if (states == nullptr || state == nullptr) {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    // A finger on a pressed control touches it too.
    *states = state->connected ? ControlMask(kind, state->pressed | state->touched) : 0;
    return 0;
}

int32_t Simulation::InputIdConfiguration(OLVA_DeviceType device, OLVA_Device_InputType inputType,
                                         uint32_t inputId, uint64_t* configuration) const
{
    Kind kind{};
    const ControllerState* state = Addressed(device, inputType, &kind);
    if (configuration == nullptr || state == nullptr) {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    const AnalogIds ids = AnalogIdsOf(kind);
    // Joystick and Gamepad share one id triple, so the same ids are valid for both.
    if (inputId == ids.position) {
        *configuration = kTwoAxisConfiguration;
    } else if (inputId == ids.trigger || inputId == ids.grip) {
        *configuration = kOneAxisConfiguration;
    } else {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    return 0;
}

int32_t Simulation::AnalogState(OLVA_DeviceType device, OLVA_Device_InputType inputType, uint32_t inputId,
                                OLVA_Vector2f* value) const
{
    // Answers exactly the ids whose configuration query succeeds, so that a
    // caller who checked the configuration always gets a vector.
    Kind kind{};
    const ControllerState* state = Addressed(device, inputType, &kind);
    if (value == nullptr || state == nullptr) {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    const AnalogIds ids = AnalogIdsOf(kind);
    OLVA_Vector2f vector{};
    if (inputId == ids.position) {
        vector = {state->stickX, state->stickY};
    } else if (inputId == ids.trigger) {
        vector = {state->trigger, 0.0f};
    } else if (inputId == ids.grip) {
        vector = {state->grip, 0.0f};
    } else {
        // The id is checked before the connected state, so an unknown id fails even while
        // disconnected. A known id on a disconnected controller succeeds with a zero vector.
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    *value = state->connected ? vector : OLVA_Vector2f{0.0f, 0.0f};
    return 0;
}

}  // namespace olva::sim
