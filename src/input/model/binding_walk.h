// The one walk over a binding document: the sources of an action set in
// array order, and within each source the input keys that name an action, in
// their fixed order. Building action sets (src/input/build.cpp) and
// olva-check's judgement both take it, so the checker reports the sources the
// library builds, in the order it builds them.
#pragma once

#include "input/model/documents.h"
#include "input/model/names.h"

#include <json/json.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace olva::input {

// The hand whose user path ("/user/hand/left" or "/user/hand/right", in any
// letter case) starts a source path; none for every other path.
std::optional<Hand> HandOfSourcePath(std::string_view path) noexcept;

// Length of the user path that starts a source path of this hand.
std::size_t UserPathLength(Hand hand) noexcept;

// One element of "bindings".<set>."sources".
class BindingSource {
public:
    BindingSource(Json::ArrayIndex index, const Json::Value& element) noexcept : m_index(index), m_element(element) {}

    Json::ArrayIndex index() const noexcept { return m_index; }
    const Json::Value& element() const noexcept { return m_element; }

    // Calls visit(inputKey, output) for each of kInputKeys, in order, whose
    // "inputs".<key>."output" is not null.
    template <typename Visit>
    void ForEachOutput(Visit&& visit) const
    {
        for (std::string_view key : kInputKeys) {
            const Json::Value& output = m_element["inputs"][std::string(key)]["output"];
            if (!output.isNull()) {
                visit(key, output);
            }
        }
    }

private:
    Json::ArrayIndex m_index;
    const Json::Value& m_element;
};

// Calls visit(const BindingSource&) for every element of
// "bindings".<setName>."sources", in array order; returns their number.
// It reads as building does, without inserting members: on a document that
// ValidateBindings has accepted nothing throws, on any other JsonCpp may.
template <typename Visit>
Json::ArrayIndex ForEachBoundSource(const Json::Value& bindingDocument, const std::string& setName, Visit&& visit)
{
    const Json::Value& sources = bindingDocument["bindings"][setName]["sources"];
    for (Json::ArrayIndex i = 0; i < sources.size(); ++i) {
        visit(BindingSource(i, sources[i]));
    }
    return sources.size();
}

}  // namespace olva::input
