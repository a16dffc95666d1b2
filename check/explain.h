// Why one action does not fire: the chain from the manifest to a frame's
// input bits, walked in the order the library works, stopping at the first
// link that breaks. olva-check explain (from files or a capture) and
// olva_explain_action (live, in the application's process) run this same
// code; they differ only in the input they hand it.
#pragma once

#include "bindings_model.h"

#include "input/model/names.h"

#include <olva/olva_framework.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olva::check {

// The cause codes, one per step that can break.
namespace cause {
inline constexpr const char* kManifestUnusable = "manifest-unusable";
inline constexpr const char* kActionNotDeclared = "action-not-declared";
inline constexpr const char* kWrongQuery = "wrong-query";
inline constexpr const char* kBindingFileMissing = "binding-file-missing";
inline constexpr const char* kSetNotInBinding = "set-not-in-binding";
inline constexpr const char* kNotBound = "not-bound";
inline constexpr const char* kBoundToOtherHand = "bound-to-other-hand";
inline constexpr const char* kSourceNotRecognised = "source-not-recognised";
inline constexpr const char* kSetsBuiltBeforeLoad = "sets-built-before-load";
inline constexpr const char* kInputNeverOn = "input-never-on";
}  // namespace cause

enum class Query { Digital, Analog };

struct ExplainRequest {
    std::string manifest;                   // the path as the application passes it
    std::string action;                     // the name as the application passes it
    std::optional<olva::input::Hand> hand;  // none: both hands
    ControllerSetup setup;                  // the controllers the runtime reports
    std::optional<Query> query;             // none: the one the declared type calls for
};

// One frame of one hand, as the library's update stored it (or as near to it
// as the front end can read).
struct HandFrame {
    bool connected = false;
    uint64_t click = 0;
    uint64_t touch = 0;
    OLVA_Vector2f analog[3] = {};  // stick or pad position, trigger, grip
};

// The library's own answer to the action's query for one hand in one frame.
struct HandAnswer {
    int32_t result = 0;
    bool active = false;
    bool state = false;    // boolean actions
    bool changed = false;  // boolean actions
    OLVA_Vector2f value{};  // analog actions
};

struct HandInput {
    std::vector<HandFrame> frames;
    std::vector<HandAnswer> answers;  // one per frame, or empty when not asked
    // Live only: whether the library answers with this hand's sources (the
    // query names this hand's input source); none when not known.
    std::optional<bool> libraryHasSources;
};

// What a capture replay or the live library saw; steps 9 and 10 need it.
struct ExplainInput {
    bool live = false;
    int64_t firstFrame = 0;  // the number of frames[0]
    HandInput hands[2];      // by kLeft, kRight
};

struct ExplainStep {
    std::string step;  // short name: "manifest", "declared", "query", ...
    bool holds = true;
    std::string code;  // the cause code when it does not hold, else the step's name
    std::string file;  // the document concerned, or ""
    std::string location;  // JSON location in it, or ""
    std::string message;   // one English sentence
};

struct Explanation {
    std::string action;
    std::string cause;  // empty: the action fires
    std::vector<ExplainStep> steps;
};

// Walks the chain for request; steps 9 (live only) and 10 need input. The
// steps after the cause are not taken. Reads the documents; never throws
// for any document (only std::bad_alloc can leave).
Explanation ExplainAction(const ExplainRequest& request, const ExplainInput* input = nullptr);

// Whether a recognised source is on in a frame, by the rule or slot the
// chain found for it: exposed so that front ends mark the same frames.
struct RecognisedSource {
    std::size_t hand = kLeft;
    std::string path;
    std::string inputKey;
    std::string location;  // of the input's "output"
    int rule = 0;   // digital rule, 0 for an analog slot
    int slot = -1;  // analog slot
    OLVA_Device_InputType kind = OLVA_INPUT_TYPE_NONE;
};
bool SourceOn(const RecognisedSource& source, const HandFrame& frame) noexcept;

}  // namespace olva::check
