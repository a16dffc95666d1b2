// The one way into an olva_input's private state from outside the input
// system: tests, olva-check's agreement test, the benchmarks and the fuzzer
// read everything through it, and the few writes they need to set up records
// and documents by hand are spelled out here. The library never uses it.
#pragma once

#include "input/olva_input.h"

#include <map>
#include <string>
#include <utility>

namespace olva::input {

class Inspector {
public:
    // ---- Reads
    static const Registry<OLVA_XrAction>& Actions(const olva_input& input) { return input.m_actionMap; }
    static const Registry<OLVA_XrActionSet>& ActionSets(const olva_input& input) { return input.m_actionSetMap; }
    static const Registry<OLVA_XrInputValue>& InputValues(const olva_input& input) { return input.m_inputValueMap; }
    static bool ActionSetsBuilt(const olva_input& input) { return input.m_actionSetsBuilt; }
    static const Json::Value& Manifest(const olva_input& input) { return input.m_manifest; }
    static const Json::Value& Bindings(const olva_input& input) { return input.m_bindings; }
    static const std::map<OLVA_DeviceType, OLVA_Device_InputType>& DeviceInputTypes(const olva_input& input)
    {
        return input.m_deviceInputTypes;
    }

    // ---- Writes, in place of what loading and lookups would do
    // Registers a record under key, as given (registry keys are lower-cased).
    static void AddActionSet(olva_input& input, const std::string& key, OLVA_XrActionSet* set)
    {
        input.m_actionSetMap[key] = set;
    }
    static void AddInputValue(olva_input& input, const std::string& key, OLVA_XrInputValue* value)
    {
        input.m_inputValueMap[key] = value;
    }
    // Replaces the selected binding document without checking it.
    static void SetBindings(olva_input& input, Json::Value bindings) { input.m_bindings = std::move(bindings); }
    // Writes the controller table entry in place, as loading does, so the
    // queries' cached pointers to it see the new type.
    static void SetDeviceInputType(olva_input& input, OLVA_DeviceType device, OLVA_Device_InputType type)
    {
        input.m_deviceInputTypes[device] = type;
    }
    // Empties the controller table, forgetting the queries' cached entries.
    static void ClearDeviceInputTypes(olva_input& input)
    {
        input.m_deviceInputTypes.clear();
        input.m_rightInputType = nullptr;
        input.m_leftInputType = nullptr;
    }
};

}  // namespace olva::input
