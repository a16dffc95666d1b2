// Choosing a "default_bindings" entry for the controllers present, and the
// path of the binding file it names.
#include "input/model/documents.h"

#include "input/model/names.h"

namespace olva::input {

// ---- Choosing a default binding

DefaultBindingIndexes ScanDefaultBindings(const Json::Value& manifest)
{
    DefaultBindingIndexes indexes;
    // A manifest that is not an object, or whose "default_bindings" is not an array, leaves all
    // three indexes at -1.
    if (!manifest.isObject()) {
        return indexes;
    }
    const Json::Value& defaults = manifest["default_bindings"];
    if (!defaults.isArray()) {
        return indexes;
    }
    // Later entries overwrite earlier ones: "OLVA_Touch" at 0 and "olva_touch" at 2 leave touch at
    // 2, since the match ignores ASCII case.
    for (Json::ArrayIndex i = 0; i < defaults.size(); ++i) {
        const Json::Value& entry = defaults[i];
        if (!entry.isObject() || !entry["controller_type"].isString()) {
            continue;
        }
        const std::string type = entry["controller_type"].asString();
        const int index = static_cast<int>(i);
        if (EqualsIgnoreCase(type, "OLVA_Touch")) {
            indexes.touch = index;
        } else if (EqualsIgnoreCase(type, "OLVA_JoyStick")) {
            indexes.joystick = index;
        } else if (EqualsIgnoreCase(type, "OLVA_GamePad")) {
            indexes.gamepad = index;
        }
    }
    return indexes;
}

OLVA_Device_InputType StoredInputType(OLVA_DeviceType device, uint64_t reported) noexcept
{
    // The gamepad keeps only input type 4: a reported 3 for it stores OLVA_INPUT_TYPE_OTHER.
    if (device == OLVA_DEVICE_TYPE_GAMEPAD) {
        return reported == OLVA_INPUT_TYPE_GAMEPAD ? OLVA_INPUT_TYPE_GAMEPAD : OLVA_INPUT_TYPE_OTHER;
    }
    // Every other device keeps a reported 2 or 3; 0, 4 or larger values store
    // OLVA_INPUT_TYPE_OTHER.
    if (reported == OLVA_INPUT_TYPE_TOUCH || reported == OLVA_INPUT_TYPE_JOYSTICK) {
        return static_cast<OLVA_Device_InputType>(reported);
    }
    return OLVA_INPUT_TYPE_OTHER;
}

BindingSelection SelectDefaultBinding(const DefaultBindingIndexes& indexes, ControllerTable& table)
{
    BindingSelection selection;
    selection.indexes = indexes;
    // operator[] inserts a missing device with input type 0, and each later test runs only when
    // the earlier ones failed, so a left-joystick match leaves devices 3 and 13 uninserted.
    if (table[OLVA_DEVICE_TYPE_LEFT_CONTROLLER] == OLVA_INPUT_TYPE_JOYSTICK && indexes.joystick != -1) {
        selection.chosen = indexes.joystick;
        selection.rule = SelectionRule::LeftJoystick;
    } else if (table[OLVA_DEVICE_TYPE_RIGHT_CONTROLLER] == OLVA_INPUT_TYPE_TOUCH && indexes.touch != -1) {
        selection.chosen = indexes.touch;
        selection.rule = SelectionRule::RightTouch;
    } else if (table[OLVA_DEVICE_TYPE_GAMEPAD] == OLVA_INPUT_TYPE_GAMEPAD && indexes.gamepad != -1) {
        selection.chosen = indexes.gamepad;
        selection.rule = SelectionRule::Gamepad;
    } else {
        // With no joystick entry this stays -1, so a chosen value of -1 means no entry can be
        // selected.
        selection.chosen = indexes.joystick;
        selection.rule = SelectionRule::JoystickFallback;
    }
    return selection;
}

const char* DescribeSelectionRule(SelectionRule rule) noexcept
{
    switch (rule) {
    case SelectionRule::LeftJoystick:
        return "left-hand joystick controller";
    case SelectionRule::RightTouch:
        return "right-hand touch controller";
    case SelectionRule::Gamepad:
        return "gamepad";
    case SelectionRule::JoystickFallback:
        // Falls through to the return below, which also names any value outside the four
        // enumerators.
        break;
    }
    return "joystick fallback";
}

// ---- Binding file path

std::string BindingFilePath(std::string_view manifestPath, std::string_view bindingUrl)
{
    // With no separator the directory part is empty, so the result starts with "/". "C:\x\m.json"
    // + "b.json" cuts at the last "\" and gives "C:\x/b.json".
    const std::size_t separator = manifestPath.find_last_of("/\\");
    std::string path(separator == std::string_view::npos ? std::string_view() : manifestPath.substr(0, separator));
    path += '/';
    path += bindingUrl;
    return path;
}

}  // namespace olva::input
