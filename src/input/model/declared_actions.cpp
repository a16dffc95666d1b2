/*
 * Maps each lower-cased action name in a manifest's "actions" array to the index of its first
 * element.
 */
#include "input/model/declared_actions.h"

#include "input/model/names.h"

namespace olva::input {

DeclaredActions::DeclaredActions(const Json::Value& manifest)
{
    static const Json::Value null;
    const Json::Value& actions = manifest.isObject() ? manifest["actions"] : null;
    // An "actions" that is not an array, the static null included, runs the loop zero times.
    for (Json::ArrayIndex i = 0; actions.isArray() && i < actions.size(); ++i) {
        const Json::Value& name = actions[i]["name"];
        if (name.isString()) {
            m_byKey.emplace(LowerKey(name.asString()), i);  // keeps the first of each name
        }
    }
}

}  // namespace olva::input
