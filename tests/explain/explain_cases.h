// The broken setups the explainer must tell apart: one fixture folder under
// cases/ per cause, each a small copy of a working setup with one mistake.
// olva-check explain and olva_explain_action both run this table.
#pragma once

namespace olva::test {

struct ExplainCase {
    const char* folder;    // under cases/, holding actions.json and its binding file
    const char* action;    // as the application names it
    const char* hand;      // "left", "right", or null for both hands
    const char* as;        // "digital" or "analog" (olva-check --as only), or null
    const char* scenario;  // under cases/: the session played, for input
    const char* cause;     // the expected cause code, or null when the action fires
    const char* file;      // the file the cause step names (its last path segment)
    const char* change;    // words of the sentence that says what to change
    bool liveOnly;         // only a running application can show it
    bool toolOnly;         // only olva-check can ask it (a query chosen with --as)
};

inline constexpr ExplainCase kExplainCases[] = {
    {"fires", "fire", nullptr, nullptr, "scenario.json", nullptr, "", "", false, false},
    {"manifest-unusable", "fire", nullptr, nullptr, "scenario.json", "manifest-unusable", "actions.json",
     "actions[1].name", false, false},
    {"action-not-declared", "fier", nullptr, nullptr, "scenario.json", "action-not-declared", "actions.json",
     "did you mean \"fire\"?", false, false},
    {"wrong-query", "fire", nullptr, nullptr, "scenario.json", "wrong-query", "actions.json",
     "declare one of those types", false, false},
    {"fires", "fire", nullptr, "analog", "scenario.json", "wrong-query", "actions.json",
     "read it with OLVA_GetXrActionDigitalData", false, true},
    {"binding-file-missing", "fire", nullptr, nullptr, "scenario.json", "binding-file-missing", "actions.json",
     "create that file or correct binding_url", false, false},
    {"set-not-in-binding", "fire", nullptr, nullptr, "scenario.json", "set-not-in-binding", "bindings_joystick.json",
     "write the key in lower case", false, false},
    {"not-bound", "fire", nullptr, nullptr, "scenario.json", "not-bound", "bindings_joystick.json",
     "with an input whose \"output\" is \"fire\"", false, false},
    {"bound-to-other-hand", "fire", "right", nullptr, "scenario.json", "bound-to-other-hand", "bindings_joystick.json",
     "bind a source under /user/hand/right", false, false},
    {"source-not-recognised", "fire", nullptr, nullptr, "scenario.json", "source-not-recognised",
     "bindings_joystick.json", "did you mean \"/input/trigger\"?", false, false},
    {"input-never-on", "fire", nullptr, nullptr, "input-never-on/scenario.json", "input-never-on",
     "bindings_joystick.json", "press that input, or bind the input that is pressed", false, false},
    {"sets-built-before-load", "fire", nullptr, nullptr, "scenario.json", "sets-built-before-load", "actions.json",
     "call OLVA_XrActionManifestPath before the first OLVA_UpdateXrActionState", true, false},
};

}  // namespace olva::test
