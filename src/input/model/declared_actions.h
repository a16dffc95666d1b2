// The manifest's "actions" by lower-cased name: for each name, the element a
// lookup takes, which is the first of that name. The registry keeps one per
// manifest for its action lookups; olva-check builds one to name each action
// as the registry will.
#pragma once

#include <json/json.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace olva::input {

class DeclaredActions {
public:
    DeclaredActions() = default;
    // Elements whose "name" is not a string are left out (ValidateManifest
    // rejects them); a manifest that is not an object declares nothing.
    explicit DeclaredActions(const Json::Value& manifest);

    // The index into "actions" for a lower-cased name; none when undeclared.
    std::optional<Json::ArrayIndex> Find(std::string_view lowerKey) const
    {
        const auto found = m_byKey.find(lowerKey);
        return found == m_byKey.end() ? std::nullopt : std::optional<Json::ArrayIndex>(found->second);
    }

private:
    std::map<std::string, Json::ArrayIndex, std::less<>> m_byKey;
};

}  // namespace olva::input
