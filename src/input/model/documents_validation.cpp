// The shape checks of the manifest and binding documents, the values that
// building reads from a binding source, and the JSON locations the checks
// name.
#include "input/model/documents.h"

#include "input/model/binding_walk.h"
#include "input/model/names.h"

#include <cerrno>
#include <cstdlib>
#include <set>

namespace olva::input {

// ---- Locations such as default_bindings[1].controller_type or
// bindings["/actions/main"].sources[0].path

namespace {

// Accepts only a non-empty key made wholly of ASCII letters, digits and underscores, the keys
// JsonMemberLocation may print after a dot. For example "controller_type" passes, while
// "/actions/main" fails at its first '/'.
bool IsPlainMember(std::string_view key) noexcept
{
    if (key.empty()) {
        return false;
    }
    for (char c : key) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A plain key joins the base with a dot, or stands alone when the base is empty ("actions"). Any
// other key is put in brackets and quotes, as written, so ("bindings", "/actions/main") gives
// bindings["/actions/main"].
std::string JsonMemberLocation(const std::string& base, std::string_view key)
{
    if (IsPlainMember(key)) {
        return base.empty() ? std::string(key) : base + "." + std::string(key);
    }
    return base + "[\"" + std::string(key) + "\"]";
}

// For example ("default_bindings", 1) gives default_bindings[1].
std::string JsonElementLocation(const std::string& base, unsigned index)
{
    return base + "[" + std::to_string(index) + "]";
}

namespace {

// An empty location stands for the document's top level, as the top-level checks use it.
DocumentError Fail(const std::string& file, std::string location, std::string reason)
{
    return DocumentError{file, std::move(location), std::move(reason)};
}

// What JsonCpp's accessors accept without throwing.
bool ObjectOrNull(const Json::Value& value) noexcept { return value.isObject() || value.isNull(); }
// asString converts null, strings, numbers and booleans; arrays and objects throw.
bool ReadsAsText(const Json::Value& value) noexcept { return !value.isArray() && !value.isObject(); }
// Indexing walks [0, size()): an object with members throws at its first
// element, anything else that is not an array has no elements.
bool IndexableOrEmpty(const Json::Value& value) noexcept { return !value.isObject() || value.empty(); }

}  // namespace

// ---- Shape checks

std::optional<DocumentError> ValidateManifest(const Json::Value& manifest, const std::string& file)
{
    // A null manifest has nothing to walk and passes at once. Any other non-object top level is
    // refused before any member is read.
    if (!ObjectOrNull(manifest)) {
        return Fail(file, "", "the top level must be an object");
    }
    if (manifest.isNull()) {
        return std::nullopt;
    }

    const Json::Value& defaults = manifest["default_bindings"];
    // Stricter than action_sets and actions: here anything but null or an array fails. A null
    // value has size 0, so the loop below is skipped.
    if (!defaults.isNull() && !defaults.isArray()) {
        return Fail(file, "default_bindings", "must be an array");
    }
    for (Json::ArrayIndex i = 0; i < defaults.size(); ++i) {
        const std::string at = JsonElementLocation("default_bindings", i);
        if (!defaults[i].isObject()) {
            return Fail(file, at, "must be an object");
        }
        if (!defaults[i]["controller_type"].isString()) {
            return Fail(file, JsonMemberLocation(at, "controller_type"), "must be a string");
        }
    }

    const Json::Value& sets = manifest["action_sets"];
    // A number, a string, true or an empty object also pass here, because only an array is walked
    // below.
    if (!IndexableOrEmpty(sets)) {
        return Fail(file, "action_sets", "must be an array");
    }
    if (sets.isArray()) {
        for (Json::ArrayIndex i = 0; i < sets.size(); ++i) {
            const std::string at = JsonElementLocation("action_sets", i);
            // Null elements pass, and "name" and "usage" only need to read as text, so a number
            // such as 3 is accepted for either.
            if (!ObjectOrNull(sets[i])) {
                return Fail(file, at, "must be an object");
            }
            for (const char* key : {"name", "usage"}) {
                if (!ReadsAsText(sets[i][key])) {
                    return Fail(file, JsonMemberLocation(at, key), "must be a string");
                }
            }
        }
    }

    const Json::Value& actions = manifest["actions"];
    if (!IndexableOrEmpty(actions)) {
        return Fail(file, "actions", "must be an array");
    }
    if (actions.isArray()) {
        // A lookup stops at the first element whose name matches, so only
        // that element's "type" is ever read.
        std::set<std::string, std::less<>> seen;
        for (Json::ArrayIndex i = 0; i < actions.size(); ++i) {
            const std::string at = JsonElementLocation("actions", i);
            // Unlike action_sets, each element here must be a real object, and its name a real
            // string.
            if (!actions[i].isObject()) {
                return Fail(file, at, "must be an object");
            }
            const Json::Value& name = actions[i]["name"];
            if (!name.isString()) {
                return Fail(file, JsonMemberLocation(at, "name"), "must be a string");
            }
            // Duplicates are found after LowerKey, so {"name":"Fire","type":"boolean"} followed by
            // {"name":"fire","type":[]} passes: the second insert fails and its type is never
            // checked.
            if (seen.insert(LowerKey(name.asString())).second && !ReadsAsText(actions[i]["type"])) {
                return Fail(file, JsonMemberLocation(at, "type"), "must be a string");
            }
        }
    }
    return std::nullopt;
}

// chosen is an index into default_bindings, and a negative value means no entry was picked. The
// url is written only when the result is empty.
std::optional<DocumentError> ReadBindingUrl(const Json::Value& manifest, int chosen, const std::string& file,
                                            std::string& url)
{
    if (chosen < 0) {
        return Fail(file, "default_bindings", "no entry for the controllers present and no \"OLVA_JoyStick\" entry");
    }
    // Each step is guarded, so an index past the end or a non-object entry gives "no such entry"
    // at default_bindings[n], not a thrown access.
    if (!manifest.isObject() || !manifest["default_bindings"].isArray() ||
        static_cast<Json::ArrayIndex>(chosen) >= manifest["default_bindings"].size() ||
        !manifest["default_bindings"][static_cast<Json::ArrayIndex>(chosen)].isObject()) {
        return Fail(file, JsonElementLocation("default_bindings", static_cast<Json::ArrayIndex>(chosen)), "no such entry");
    }
    const Json::Value& value = manifest["default_bindings"][static_cast<Json::ArrayIndex>(chosen)]["binding_url"];
    // A missing binding_url reads as null and passes, because asString turns null into text.
    if (!ReadsAsText(value)) {
        return Fail(file, JsonMemberLocation(JsonElementLocation("default_bindings", static_cast<Json::ArrayIndex>(chosen)), "binding_url"),
                    "must be a string");
    }
    url = value.asString();
    return std::nullopt;
}

// Gives one name per action_sets element, in order and with duplicates kept. A non-object element
// gives an empty string, so the positions still match the array's. Anything but an array gives no
// names.
std::vector<std::string> DeclaredActionSetNames(const Json::Value& manifest)
{
    std::vector<std::string> names;
    if (!manifest.isObject() || !manifest["action_sets"].isArray()) {
        return names;
    }
    const Json::Value& sets = manifest["action_sets"];
    for (Json::ArrayIndex i = 0; i < sets.size(); ++i) {
        names.push_back(sets[i].isObject() ? LowerKey(sets[i]["name"].asString()) : std::string());
    }
    return names;
}

std::optional<DocumentError> ValidateBindings(const Json::Value& bindings, const std::vector<std::string>& setNames,
                                              const std::string& file)
{
    // With no declared sets nothing in the binding document is read, so even a malformed top level
    // passes.
    if (setNames.empty()) {
        return std::nullopt;
    }
    if (!ObjectOrNull(bindings)) {
        return Fail(file, "", "the top level must be an object");
    }
    // A null top level is treated as a null "bindings" member, and each set is then skipped at the
    // continue below.
    const Json::Value& all = bindings.isNull() ? bindings : bindings["bindings"];
    if (!ObjectOrNull(all)) {
        return Fail(file, "bindings", "must be an object");
    }
    // The views point into setNames, which outlives this loop. A name listed twice is checked
    // once.
    std::set<std::string_view> checked;
    for (const std::string& name : setNames) {
        if (!checked.insert(name).second || all.isNull()) {
            continue;
        }
        const std::string setAt = JsonMemberLocation("bindings", name);
        // A set with no member of that name reads as null and passes.
        const Json::Value& set = all[name];
        if (!ObjectOrNull(set)) {
            return Fail(file, setAt, "must be an object");
        }
        const Json::Value& sources = set.isNull() ? set : set["sources"];
        if (!IndexableOrEmpty(sources)) {
            return Fail(file, JsonMemberLocation(setAt, "sources"), "must be an array");
        }
        if (!sources.isArray()) {
            continue;
        }
        for (Json::ArrayIndex i = 0; i < sources.size(); ++i) {
            const std::string at = JsonElementLocation(JsonMemberLocation(setAt, "sources"), i);
            const Json::Value& source = sources[i];
            if (!ObjectOrNull(source)) {
                return Fail(file, at, "must be an object");
            }
            // A null source has nothing more to read.
            if (source.isNull()) {
                continue;
            }
            const Json::Value& parameters = source["parameters"];
            if (!ObjectOrNull(parameters)) {
                return Fail(file, JsonMemberLocation(at, "parameters"), "must be an object");
            }
            // Stricter than the texts below: sub_mode must be an actual string or absent.
            const Json::Value& subMode = parameters.isNull() ? parameters : parameters["sub_mode"];
            if (!subMode.isNull() && !subMode.isString()) {
                return Fail(file, JsonMemberLocation(JsonMemberLocation(at, "parameters"), "sub_mode"), "must be a string");
            }
            const Json::Value& inputs = source["inputs"];
            if (!ObjectOrNull(inputs)) {
                return Fail(file, JsonMemberLocation(at, "inputs"), "must be an object");
            }
            bool hasOutput = false;
            // Only the keys in kInputKeys are checked, and other members of "inputs" are ignored.
            // When inputs is null, hasOutput stays false and the source is skipped below.
            for (std::string_view key : kInputKeys) {
                if (inputs.isNull()) {
                    break;
                }
                const Json::Value& input = inputs[std::string(key)];
                const std::string inputAt = JsonMemberLocation(JsonMemberLocation(at, "inputs"), key);
                if (!ObjectOrNull(input)) {
                    return Fail(file, inputAt, "must be an object");
                }
                const Json::Value& output = input.isNull() ? input : input["output"];
                if (!output.isNull() && !output.isString()) {
                    return Fail(file, JsonMemberLocation(inputAt, "output"), "must be a string");
                }
                // One listed input with a string output is enough to mark the source as having an
                // output.
                hasOutput = hasOutput || !output.isNull();
            }
            // The rest is read only while making action sources, that is
            // for a source with an output, and beyond "path" only for a
            // source under a hand's user path.
            if (!hasOutput) {
                continue;
            }
            if (!ReadsAsText(source["path"])) {
                return Fail(file, JsonMemberLocation(at, "path"), "must be a string");
            }
            const std::string path = source["path"].asString();
            // When HandOfSourcePath gives no hand for the path, the mode and thresholds are left
            // unchecked.
            if (!HandOfSourcePath(path)) {
                continue;
            }
            if (!ReadsAsText(source["mode"])) {
                return Fail(file, JsonMemberLocation(at, "mode"), "must be a string");
            }
            for (const char* key : {"click_activate_threshold", "click_deactivate_threshold"}) {
                // A scratch value: only whether ReadThreshold succeeds matters here.
                double value = -1.0;
                // A null parameters object skips both thresholds. A missing key reads as null,
                // which ReadThreshold accepts.
                if (!parameters.isNull() && !ReadThreshold(parameters[key], value)) {
                    return Fail(file, JsonMemberLocation(JsonMemberLocation(at, "parameters"), key), "must be a number or a text holding one");
                }
            }
        }
    }
    return std::nullopt;
}

// ---- Values that building reads

bool ReadThreshold(const Json::Value& parameter, double& value) noexcept
{
    // Null gives -1.0, the same value as the source's threshold fields start with. On failure
    // value is left untouched.
    switch (parameter.type()) {
    case Json::nullValue:
        value = -1.0;
        return true;
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        value = parameter.asDouble();
        return true;
    case Json::stringValue: {
        const char* text = parameter.asCString();
        char* end = nullptr;
        // strtod sets errno only on error, so errno is cleared before the call and the result can
        // be trusted.
        errno = 0;
        const double parsed = std::strtod(text, &end);
        // Text after a leading number is ignored, so "0.75abc" gives 0.75. "abc" fails because end
        // stays at text, and "1e999" fails with ERANGE.
        if (end == text || errno == ERANGE) {
            return false;
        }
        value = parsed;
        return true;
    }
    default:
        return false;  // booleans ("true", "false"), arrays, objects
    }
}

std::string_view InputCategoryOf(std::string_view componentPath) noexcept
{
    // The match is exact and case-sensitive, and only these seven paths count as buttons.
    for (std::string_view button : {"/input/a", "/input/b", "/input/x", "/input/y", "/input/menu", "/input/system",
                                    "/input/application_menu"}) {
        if (componentPath == button) {
            return "button";
        }
    }
    if (componentPath == "/input/trigger" || componentPath == "/input/grip") {
        return "trigger";
    }
    // Every other path falls here, including unknown ones such as "/input/trackpad".
    return "joystick";
}

}  // namespace olva::input
