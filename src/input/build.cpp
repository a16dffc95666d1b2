// Building action sources from the binding document, once, at the first
// state update. Each source carries, besides what the binding says, the
// digital rule and analog slot its component path selects, so that a
// query never compares texts.
#include "input/model/binding_walk.h"
#include "input/model/digital_rules.h"
#include "input/model/documents.h"
#include "input/olva_input.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace olva::input;

namespace {

// The exception, rather than a return code, is what lets OLVA_BuildAllXrActionSets undo a partly
// done build in one place.
std::string RequireString(const Json::Value& value)
{
    if (!value.isString()) {
        throw std::invalid_argument("binding member must be a string");
    }
    return value.asString();
}

// A false from ReadThreshold throws, aborting the whole build through the catch in
// OLVA_BuildAllXrActionSets.
double RequireThreshold(const Json::Value& parameter)
{
    double value = -1.0;
    if (!ReadThreshold(parameter, value)) {
        throw std::invalid_argument("threshold is not a number");
    }
    return value;
}

// Member pointers let one code path write either hand's input value and source list of an action.
struct HandSide {
    const char* userPath;
    unsigned long OLVA_XrAction::*inputValue;
    std::vector<OLVA_XrActionSource*> OLVA_XrAction::*sources;
};

// By Hand.
constexpr HandSide kHands[] = {
    {"/user/hand/left", &OLVA_XrAction::leftInputValue, &OLVA_XrAction::leftSources},
    {"/user/hand/right", &OLVA_XrAction::rightInputValue, &OLVA_XrAction::rightSources},
};

// What an action looked like before a build, to put it back on failure.
struct ActionBefore {
    OLVA_XrAction* action;
    // Only sizes are kept: a build only appends sources, so truncating to these counts removes
    // exactly what it added.
    std::size_t leftSources;
    std::size_t rightSources;
    unsigned long leftInputValue;
    unsigned long rightInputValue;
};

}  // namespace

// For each bound source of the named set, reads sub_mode once, then resolves every output's action
// name to a handle and attaches the source to that action; a non-string member throws out to
// OLVA_BuildAllXrActionSets.
void olva_input::OLVA_BuildXrActionSet(void* runtime, const OLVA_XrActionSet* actionSet)
{
    ForEachBoundSource(m_bindings, actionSet->name, [&](const BindingSource& source) {
        const Json::Value& subModeValue = source.element()["parameters"]["sub_mode"];
        // An absent sub_mode becomes an empty string; any other non-string value throws.
        const std::string subMode = subModeValue.isNull() ? std::string() : RequireString(subModeValue);
        source.ForEachOutput([&](std::string_view key, const Json::Value& output) {
            unsigned long action = 0;
            // The lookup registers a new action record when the name is not yet known, which is
            // why a failed build must also erase map keys it added.
            OLVA_GetXrActionHandle(runtime, RequireString(output).c_str(), &action);
            // A zero handle means the lookup failed, so this output attaches nothing.
            if (action == 0) {
                return;
            }
            OLVA_ProcessXrInputSource(runtime, source.element(), action, std::string(key), subMode, actionSet->name);
        });
    });
}

void olva_input::OLVA_ProcessXrInputSource(void* runtime, Json::Value source, unsigned long action,
                                           std::string inputKind, std::string subMode, std::string actionSetName)
{
    // The handle is the record's address, as the lookup hands it out.
    auto* target = reinterpret_cast<OLVA_XrAction*>(action);
    const std::string path = source["path"].asString();
    const std::optional<Hand> side = HandOfSourcePath(path);
    // Sources under neither hand's user path are dropped without error.
    if (!side) {
        return;
    }
    const HandSide& hand = kHands[static_cast<int>(*side)];
    const std::size_t userPathLength = UserPathLength(*side);
    unsigned long inputValue = 0;
    // This may register the hand's input value record; the handle is rewritten for every source,
    // and rollback restores the old value.
    OLVA_GetXrInputSourceHandle(runtime, hand.userPath, &inputValue);
    target->*hand.inputValue = inputValue;

    const std::string mode = source["mode"].asString();
    // For "/user/hand/right/input/trigger/click" the user path length is 16, leaving
    // "/input/trigger/click".
    const std::string_view componentPath = std::string_view(path).substr(userPathLength);
    const Json::Value& parameters = source["parameters"];
    // Both thresholds are read before the record is created, so a throw here leaves no new source
    // attached.
    const double activate = RequireThreshold(parameters["click_activate_threshold"]);
    const double deactivate = RequireThreshold(parameters["click_deactivate_threshold"]);

    OLVA_XrActionSource* record = NewActionSource();
    record->inputKind = inputKind;
    record->mode = mode;
    record->path = path;
    // The prefix keeps the path's own case, since HandOfSourcePath matched it ignoring case.
    record->userPath = path.substr(0, userPathLength);
    record->inputCategory = std::string(InputCategoryOf(componentPath));
    record->actionSetName = actionSetName;
    record->subMode = subMode;
    record->clickActivateThreshold = activate;
    record->clickDeactivateThreshold = deactivate;
    record->digitalRule = static_cast<uint8_t>(MatchDigitalRule(componentPath, inputKind, mode));
    record->analogSlot = static_cast<int8_t>(AnalogSlotFor(componentPath));
    (target->*hand.sources).push_back(record);
}

// Returns 0 at once once a build has succeeded, so sets are built at most once; a failed build
// returns OLVA_RESULT_INVALID_ARGUMENT and may be retried.
int32_t olva_input::OLVA_BuildAllXrActionSets(void* runtime)
{
    if (runtime == nullptr) {
        return OLVA_RESULT_INVALID_RUNTIME;
    }
    if (m_actionSetsBuilt) {
        return 0;
    }

    // Loading checked the binding document, so a failure here is rare; when
    // one happens, everything this build did is undone, so a later attempt
    // starts from the same state and attaches nothing twice.
    std::vector<ActionBefore> actionsBefore;
    actionsBefore.reserve(m_actionMap.size());
    std::vector<std::string> actionKeys;
    actionKeys.reserve(m_actionMap.size());
    for (const auto& [key, action] : m_actionMap) {
        actionsBefore.push_back({action, action->leftSources.size(), action->rightSources.size(),
                                 action->leftInputValue, action->rightInputValue});
        actionKeys.push_back(key);
    }
    std::vector<std::string> inputValueKeys;
    // The binary_search in the rollback needs these key lists sorted, which holds only while the
    // maps iterate their keys in ascending order.
    for (const auto& entry : m_inputValueMap) {
        inputValueKeys.push_back(entry.first);
    }

    try {
        for (const auto& entry : m_actionSetMap) {
            OLVA_BuildXrActionSet(runtime, entry.second);
        }
    } catch (...) {
        for (const ActionBefore& before : actionsBefore) {
            // resize only truncates here, since a build never removes sources.
            before.action->leftSources.resize(before.leftSources);
            before.action->rightSources.resize(before.rightSources);
            before.action->leftInputValue = before.leftInputValue;
            before.action->rightInputValue = before.rightInputValue;
        }
        // Erases every entry whose key was absent before the build, leaving older entries
        // untouched.
        auto eraseNewKeys = [](auto& map, const std::vector<std::string>& keysBefore) {
            for (auto it = map.begin(); it != map.end();) {
                if (std::binary_search(keysBefore.begin(), keysBefore.end(), it->first)) {
                    ++it;
                } else {
                    it = map.erase(it);
                }
            }
        };
        eraseNewKeys(m_actionMap, actionKeys);
        eraseNewKeys(m_inputValueMap, inputValueKeys);
        // m_actionSetsBuilt stays false, so the next call builds again from the restored state.
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    m_actionSetsBuilt = true;
    return 0;
}
