// Steps 1 to 8 of the chain: what the documents and the controllers make of
// one action, before any input. The checker's report for the one controller
// setup gives most of it; the rest is read from the same documents with the
// library's own functions.
#include "explain_steps.h"

#include "bindings_judgement.h"
#include "wording.h"

#include "input/model/declared_actions.h"
#include "input/model/documents.h"
#include "input/model/digital_rules.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace olva::check::detail {

using olva::input::ActionClass;
using olva::input::LowerKey;

namespace {

// What to change, for each error the checker can find in the load.
std::string RemedyForLoadError(const std::string& code)
{
    // Codes are compared exactly. Any code not matched by the three branches, including one not
    // listed here at all, falls through to the member-type advice at the end, so a new load error
    // code needs its own branch to get a different remedy.
    if (code == "manifest-missing") {
        return "pass the path of an existing manifest (a relative path starts at the working directory)";
    }
    if (code == "invalid-json" || code == "unreadable-document") {
        return "make the file valid JSON";
    }
    if (code == "no-binding-selected") {
        return "add a \"default_bindings\" entry whose \"controller_type\" is \"OLVA_JoyStick\", the fallback";
    }
    return "give that member the type the library reads";
}

std::string InWords(const ControllerSetup& setup)
{
    // An empty device table is described as "no controllers" whatever name the setup carries, so
    // messages never show the name of a setup that has no devices.
    return setup.table.empty() ? "no controllers" : setup.name;
}

// Calls visit(key, output) for every string "output" of every source under
// every key of "bindings". The keys the manifest does not register are
// never checked by the library, so this reads them leniently: a member of
// an unexpected type is passed over, never read into.
template <typename Visit>
void ForEachOutputUnderAnyKey(const Json::Value& document, Visit&& visit)
{
    // Each lookup below is guarded by a type check and otherwise takes the shared null value. A
    // malformed member therefore becomes null instead of being indexed as if it were an object,
    // and every later check on that null simply fails, skipping the branch.
    const Json::Value& none = Json::Value::nullSingleton();
    const Json::Value& all = document.isObject() ? document["bindings"] : none;
    if (!all.isObject()) {
        return;
    }
    // Keys are visited in the order getMemberNames returns them, then sources by index, then
    // inputs in kInputKeys order; callers that keep only the first match depend on this order.
    for (const std::string& key : all.getMemberNames()) {
        const Json::Value& sources = all[key].isObject() ? all[key]["sources"] : none;
        // The isArray test sits in the loop condition, so a "sources" that is missing or not an
        // array runs the loop zero times instead of being indexed.
        for (Json::ArrayIndex i = 0; sources.isArray() && i < sources.size(); ++i) {
            const Json::Value& inputs = sources[i].isObject() ? sources[i]["inputs"] : none;
            // Only input names listed in kInputKeys are looked at; an input under any other name
            // is never visited.
            for (std::string_view input : olva::input::kInputKeys) {
                // The string_view is turned into a std::string because the member lookup takes a
                // string, not a view.
                const Json::Value& entry = inputs.isObject() ? inputs[std::string(input)] : none;
                const Json::Value& output = entry.isObject() ? entry["output"] : none;
                // A missing or non-string "output" is skipped silently, so it never reaches visit.
                if (output.isString()) {
                    visit(key, output.asString());
                }
            }
        }
    }
}

// Every "output" in the document, for suggestions.
std::vector<std::string> OutputsIn(const Json::Value& document)
{
    std::vector<std::string> outputs;
    // The output is taken by value so it can be moved into the vector. Duplicates are kept, and
    // DidYouMean sees every occurrence.
    ForEachOutputUnderAnyKey(document, [&](const std::string&, std::string output) {
        outputs.push_back(std::move(output));
    });
    return outputs;
}

// The first key under "bindings" whose sources output the action; the key
// may be one the library never looks at.
std::optional<std::string> KeyThatBinds(const Json::Value& document, const std::string& actionKey)
{
    std::optional<std::string> found;
    ForEachOutputUnderAnyKey(document, [&](const std::string& key, const std::string& output) {
        // Only the output is lowered here, so actionKey must already be lowered by the caller.
        // Once found is set, later visits do nothing. Example: a key "Gameplay" whose source
        // outputs "Jump", searched with "jump", yields "Gameplay".
        if (!found && LowerKey(output) == actionKey) {
            found = key;
        }
    });
    return found;
}

// A misspelt type as a name, or a type cut short ("bool"), which is too
// far from the whole name for the misspelling rule yet names one type only.
std::string TypeSuggestion(const std::string& written)
{
    const std::vector<std::string> types = {"boolean", "single", "vector1", "vector2", "vector3"};
    std::string suggestion = DidYouMean(written, types);
    // An empty written type returns at once; otherwise the prefix test below would match all five
    // types.
    if (!suggestion.empty() || written.empty()) {
        return suggestion;
    }
    // The prefix test runs on the LowerKey form. Example: "bool" is a prefix only of "boolean", so
    // it yields a suggestion, while "vec" prefixes three types and yields nothing.
    const std::string key = LowerKey(written);
    std::vector<std::string> longer;
    // compare(0, key.size(), key) is nonzero whenever key is longer than the type, so an over-long
    // name such as "boolean2" never counts as a prefix.
    std::copy_if(types.begin(), types.end(), std::back_inserter(longer),
                 [&](const std::string& type) { return type.compare(0, key.size(), key) == 0; });
    // The suffix is offered only when exactly one type starts with the text; zero or several
    // matches give an empty string, adding nothing to the message.
    return longer.size() == 1 ? "; did you mean " + Quoted(longer.front()) + "?" : std::string();
}

std::string HandPath(std::size_t hand)
{
    // hand indexes kHandNames directly, so it must be kLeft or kRight.
    return std::string("/user/hand/") + kHandNames[hand];
}

}  // namespace

bool Chain::Manifest()
{
    // The checker is run with exactly one setup, which is why Selection and BindingFile read
    // setups.front(). Every later step reads this report.
    m_report = CheckBindings(m_request.manifest, {m_request.setup});
    m_manifestShown = m_report.manifest;
    // Only the first finding of Error severity is reported; findings of any other severity do not
    // stop this step.
    const auto error = std::find_if(m_report.findings.list().begin(), m_report.findings.list().end(),
                                    [](const Finding& f) { return f.severity == Severity::Error; });
    if (error != m_report.findings.list().end()) {
        // The location is added to the message only when the finding has one. Fail records the
        // cause and returns false.
        return Fail("manifest", cause::kManifestUnusable, error->file, error->location,
                    "the library refuses to load it (OLVA_XrActionManifestPath returns -8, "
                    "OLVA_RESULT_INVALID_ARGUMENT) because in " +
                        error->file + (error->location.empty() ? "" : " " + error->location) + ": " +
                        error->message + "; " + RemedyForLoadError(error->code));
    }
    // The manifest is parsed into m_manifest only after the checker found no error in it, so the
    // steps after this one read a document the checker accepted.
    olva::input::ReadJsonDocument(m_request.manifest, m_manifest);
    return Hold("manifest", m_manifestShown, "", "OLVA_XrActionManifestPath loads it and returns 0");
}

bool Chain::Declared()
{
    // The request is lowered before lookup, the same form ActionSet compares report keys against.
    const std::string key = LowerKey(m_request.action);
    const olva::input::DeclaredActions declared(m_manifest);
    const auto index = declared.Find(key);
    if (!index) {
        std::vector<std::string> names;
        const Json::Value& actions = m_manifest["actions"];
        // Names are collected only to feed DidYouMean; an "actions" member that is not an array
        // gives no names and no suggestion.
        for (Json::ArrayIndex i = 0; actions.isArray() && i < actions.size(); ++i) {
            names.push_back(actions[i]["name"].asString());
        }
        return Fail("declared", cause::kActionNotDeclared, m_manifestShown, "actions",
                    m_manifestShown + " declares no action " + Quoted(m_request.action) +
                        ", so OLVA_GetXrActionHandle gives it type \"<unset>\" and every query for it returns -8: "
                        "declare it in \"actions\" or use a declared name" +
                        DidYouMean(m_request.action, names));
    }
    // From here on, messages use the manifest's own spelling of the name and type, not the
    // request's.
    const Json::Value& element = m_manifest["actions"][*index];
    m_actionName = element["name"].asString();
    m_actionType = element["type"].asString();
    m_actionClass = olva::input::ClassifyActionType(m_actionType);
    // m_actionAt is kept for QueryFits and for Built, which both point at this element.
    m_actionAt = olva::input::JsonElementLocation("actions", *index);
    return Hold("declared", m_manifestShown, m_actionAt,
                "action " + Quoted(m_actionName) + " is declared with type " + Quoted(m_actionType));
}

bool Chain::QueryFits()
{
    const std::string typeAt = olva::input::JsonMemberLocation(m_actionAt, "type");
    // Other is the only class neither query accepts, so it fails whatever query was requested.
    if (m_actionClass == ActionClass::Other) {
        return Fail("query", cause::kWrongQuery, m_manifestShown, typeAt,
                    "in " + m_manifestShown + " action " + Quoted(m_actionName) + " has type " + Quoted(m_actionType) +
                        ", none of \"boolean\", \"single\", \"vector1\", \"vector2\" and \"vector3\", so both "
                        "OLVA_GetXrActionDigitalData and OLVA_GetXrActionAnalogData refuse the action with -8: "
                        "declare one of those types" +
                        TypeSuggestion(m_actionType));
    }
    // Digital fits the digital query; every other class that reaches this line fits the analog
    // one.
    const Query fits = m_actionClass == ActionClass::Digital ? Query::Digital : Query::Analog;
    // With no query in the request the fitting one is taken, so this step fails only when the
    // caller explicitly asked for the other query.
    m_query = m_request.query.value_or(fits);
    if (m_query != fits) {
        // digital describes the fitting query, so the message swaps the names. Example: a
        // "boolean" action read with OLVA_GetXrActionAnalogData is told to use
        // OLVA_GetXrActionDigitalData or to declare "single" or "vector2".
        const bool digital = fits == Query::Digital;
        return Fail("query", cause::kWrongQuery, m_manifestShown, typeAt,
                    "action " + Quoted(m_actionName) + ", declared " + Quoted(m_actionType) + " in " + m_manifestShown +
                        ", is read with " +
                        (digital ? "OLVA_GetXrActionAnalogData" : "OLVA_GetXrActionDigitalData") +
                        ", which refuses it with -8: read it with " +
                        (digital ? "OLVA_GetXrActionDigitalData" : "OLVA_GetXrActionAnalogData") +
                        ", or declare its type " + (digital ? "\"single\" or \"vector2\"" : "\"boolean\""));
    }
    return Hold("query", m_manifestShown, typeAt,
                std::string("a ") + Quoted(m_actionType) + " action, read with " +
                    (m_query == Query::Digital ? "OLVA_GetXrActionDigitalData" : "OLVA_GetXrActionAnalogData"));
}

bool Chain::Selection()
{
    const SetupReport& setup = m_report.setups.front();
    // This step always holds: the chosen index and the reason come from the checker's report.
    // m_entryAt is kept so BindingFile can point at that entry's binding_url.
    const std::string at = olva::input::JsonElementLocation("default_bindings", setup.selection.chosen);
    m_entryAt = at;
    return Hold("selection", m_manifestShown, at,
                "for " + InWords(m_request.setup) + " the library selects " + at + " (" +
                    Quoted(setup.controllerType) + ") because " + setup.reason);
}

bool Chain::BindingFile()
{
    const SetupReport& setup = m_report.setups.front();
    // m_file points into m_report, so m_report must not be reassigned while later steps use m_file
    // and m_action.
    m_file = &m_report.files.front();
    // Only an unopened file fails here; every other read status goes on to the later steps.
    if (m_file->status == olva::input::ReadStatus::Unopened) {
        // A manifest path containing neither '/' nor '\\' triggers the extra hint about the file
        // being looked for under "/".
        const bool noDirectory = m_manifestShown.find_first_of("/\\") == std::string::npos;
        return Fail("binding-file", cause::kBindingFileMissing, m_manifestShown,
                    olva::input::JsonMemberLocation(m_entryAt, "binding_url"),
                    "the library reads " + setup.path + " (binding_url " + Quoted(setup.url) + " of " +
                        m_manifestShown + ", placed after its directory), which cannot be opened, so no action gets a source" +
                        (noDirectory ? " (the manifest path names no directory, so the file is looked for under "
                                       "\"/\"; pass it as ./" + m_manifestShown + ")" :
                                       std::string()) +
                        ": create that file or correct binding_url");
    }
    // m_bindings is parsed only for the lenient scans of KeyThatBinds and OutputsIn; the checker's
    // view of the file stays in m_file.
    olva::input::ReadJsonDocument(m_file->path, m_bindings);
    return Hold("binding-file", m_file->path, "", "the binding file " + m_file->path + " opens and loads");
}

bool Chain::ActionSet()
{
    // Report keys are compared against the lowered manifest name.
    const auto found = std::find_if(m_file->actions.begin(), m_file->actions.end(),
                                    [&](const ActionReport& a) { return a.key == LowerKey(m_actionName); });
    // m_action stays null when the report has no entry for the action; Sources tests for that case
    // again.
    m_action = found == m_file->actions.end() ? nullptr : &*found;
    if (m_action != nullptr && (!m_action->hands[kLeft].empty() || !m_action->hands[kRight].empty())) {
        // The set named comes from the first left-hand source if there is one, otherwise from the
        // first right-hand source.
        const std::string& set = (!m_action->hands[kLeft].empty() ? m_action->hands[kLeft] : m_action->hands[kRight])
                                     .front()
                                     .setName;
        return Hold("action-set", m_file->path, olva::input::JsonMemberLocation("bindings", set),
                    "the sources of action set " + Quoted(set) + " are read from " +
                        olva::input::JsonMemberLocation("bindings", set));
    }
    // With no set names in the report, nothing further can be read, so the fault is placed on the
    // manifest's "action_sets".
    if (m_report.setNames.empty()) {
        return Fail("action-set", cause::kSetNotInBinding, m_manifestShown, "action_sets",
                    m_manifestShown + " declares no action set, so the library builds no binding at all: declare the set "
                    "whose sources bind the action in \"action_sets\"");
    }
    std::string sets;
    for (const std::string& name : m_report.setNames) {
        sets += (sets.empty() ? "" : ", ") + olva::input::JsonMemberLocation("bindings", name);
    }
    // This reports a key that binds the action even when the library never reads it, since the
    // scan covers every key under "bindings".
    if (const auto key = KeyThatBinds(m_bindings, LowerKey(m_actionName))) {
        const std::set<std::string> registered(m_report.setNames.begin(), m_report.setNames.end());
        const std::string at = olva::input::JsonMemberLocation("bindings", *key);
        return Fail("action-set", cause::kSetNotInBinding, m_file->path, at,
                    "in " + m_file->path + " the sources that output " + Quoted(m_actionName) + " are under " + at +
                        ", which the library never reads: it reads " + sets +
                        (registered.count(LowerKey(*key)) != 0 ?
                             ", the lower-cased name of the set; write the key in lower case" :
                             "; move the sources there or declare " + Quoted(*key) + " in the manifest's "
                             "\"action_sets\"" + DidYouMean(*key, m_report.setNames)));
    }
    // Holding needs just one present set entry, even when it gives the action no source; Sources
    // reports that case.
    const bool anyPresent = std::any_of(m_file->sets.begin(), m_file->sets.end(),
                                        [](const SetBinding& set) { return set.present; });
    if (!anyPresent) {
        return Fail("action-set", cause::kSetNotInBinding, m_file->path, "bindings",
                    m_file->path + " has no entry for " + sets +
                        " under \"bindings\", so no source of the manifest's action sets is built: add one");
    }
    return Hold("action-set", m_file->path, "bindings", "the binding file has entries for " + sets);
}

bool Chain::Sources()
{
    // The fault is placed under the first registered set, whichever set the action was meant for.
    if (m_action == nullptr || (m_action->hands[kLeft].empty() && m_action->hands[kRight].empty())) {
        const std::string set = m_report.setNames.front();
        const std::string at =
            olva::input::JsonMemberLocation(olva::input::JsonMemberLocation("bindings", set), "sources");
        return Fail("sources", cause::kNotBound, m_file->path, at,
                    "no source on either hand in " + m_file->path + " outputs " + Quoted(m_actionName) +
                        ": add a source under " + at + " with an input whose \"output\" is " +
                        Quoted(m_actionName) + DidYouMean(m_actionName, OutputsIn(m_bindings)));
    }
    std::string listed;
    // askedBound becomes true when any asked hand has at least one source.
    bool askedBound = false;
    for (std::size_t hand : AskedHands()) {
        askedBound = askedBound || !m_action->hands[hand].empty();
    }
    // Both hands are listed whichever hand was asked, each as "none" or as its comma-separated
    // path and input pairs.
    for (std::size_t hand : {kLeft, kRight}) {
        std::string paths;
        for (const SourceUse& use : m_action->hands[hand]) {
            paths += (paths.empty() ? "" : ", ") + use.path + " " + use.inputKey;
        }
        listed += std::string(listed.empty() ? "" : "; ") + kHandNames[hand] + " hand: " +
                  (paths.empty() ? "none" : paths);
    }
    // This is reached only when one hand was asked. If both were asked, askedBound would be true,
    // because the check at the top of this method ensured that some hand has a source.
    if (!askedBound) {
        const std::size_t asked = AskedHands().front();
        const std::size_t other = asked == kLeft ? kRight : kLeft;
        // The other hand must have a source here, because the asked hand has none and the action
        // has at least one.
        const SourceUse& first = m_action->hands[other].front();
        return Fail("sources", cause::kBoundToOtherHand, m_file->path, first.location,
                    "in " + m_file->path + " " + Quoted(m_actionName) + " has sources only on the " +
                        kHandNames[other] + " hand (" + first.path + "), and the " + kHandNames[asked] + " hand was asked: bind a source under " +
                        HandPath(asked) + " as well, or ask for the " + kHandNames[other] + " hand");
    }
    const SourceUse& first =
        (!m_action->hands[kLeft].empty() ? m_action->hands[kLeft] : m_action->hands[kRight]).front();
    return Hold("sources", m_file->path, first.location, "sources in evaluation order: " + listed);
}

bool Chain::Recognised()
{
    std::string recognised;
    std::string refused;
    const SourceUse* firstRefused = nullptr;
    // This starts true and turns false as soon as a refusal comes from the verdict rather than
    // from a missing controller, which selects the remedy worded below.
    bool onlyForWantOfAController = true;  // every refusal is a hand without a joystick or touch controller
    for (std::size_t hand : AskedHands()) {
        const OLVA_DeviceType device =
            hand == kLeft ? OLVA_DEVICE_TYPE_LEFT_CONTROLLER : OLVA_DEVICE_TYPE_RIGHT_CONTROLLER;
        // A hand absent from the setup's table is treated as having no controller.
        const auto entry = m_request.setup.table.find(device);
        const OLVA_Device_InputType kind = entry == m_request.setup.table.end() ? OLVA_INPUT_TYPE_NONE : entry->second;
        // Only a joystick or touch controller lets a source that passed its verdict count as
        // recognised.
        const bool decides = kind == OLVA_INPUT_TYPE_JOYSTICK || kind == OLVA_INPUT_TYPE_TOUCH;
        for (const SourceUse& use : m_action->hands[hand]) {
            const Verdict& verdict = use.verdict;
            // The verdict's effect must match the action's class: "digital" for digital actions,
            // "analog" for all others.
            const bool byRuleOrSlot = m_actionClass == ActionClass::Digital ? verdict.effect == "digital" :
                                                                              verdict.effect == "analog";
            std::string why;
            // A refusal by the verdict takes precedence, so its text is shown even when the hand
            // also lacks a controller.
            if (!byRuleOrSlot) {
                why = verdict.text;
            } else if (!decides) {
                why = std::string("never active: the runtime reports ") +
                      (kind == OLVA_INPUT_TYPE_NONE ? "no controller" : std::string("a ") + KindName(kind) +
                                                                            " device, neither a joystick nor a "
                                                                            "touch controller,") +
                      " in the " + kHandNames[hand] + " hand";
            }
            if (!why.empty()) {
                refused += std::string(refused.empty() ? "" : "; ") + use.path + " " + use.inputKey + " (mode " +
                           Quoted(use.mode) + ") is " + why;
                // Only the first refused source is kept; its location is used if nothing is
                // recognised.
                firstRefused = firstRefused == nullptr ? &use : firstRefused;
                onlyForWantOfAController = onlyForWantOfAController && byRuleOrSlot;
                continue;
            }
            RecognisedSource source;
            source.hand = hand;
            source.path = use.path;
            source.inputKey = use.inputKey;
            source.location = use.location;
            source.kind = kind;
            // Only one of rule or slot is filled; RecognisedWords and SourceOn tell them apart by
            // testing slot >= 0.
            if (m_actionClass == ActionClass::Digital) {
                source.rule = verdict.rule;
            } else {
                source.slot = verdict.slot;
            }
            m_recognised.push_back(source);
            recognised += std::string(recognised.empty() ? "" : "; ") + kHandNames[hand] + " " + use.path + " " +
                          use.inputKey + ": " + RecognisedWords(source, verdict);
        }
    }
    if (m_recognised.empty()) {
        // Every source considered was refused, so firstRefused is set as long as an asked hand had
        // a source, which the Sources step requires before this one runs.
        return Fail("recognised", cause::kSourceNotRecognised, m_file->path, firstRefused->location,
                    "no source of " + Quoted(m_actionName) + " in " + m_file->path + " is recognised for " +
                        AskedWords() +
                        (onlyForWantOfAController ?
                             ", so use a joystick or touch controller in the hand it is bound to: " :
                             ", so correct its path, input or mode: ") +
                        refused);
    }
    return Hold("recognised", m_file->path, "", "recognised: " + recognised +
                                                      (refused.empty() ? "" : "; not recognised: " + refused));
}

std::string Chain::RecognisedWords(const RecognisedSource& source, const Verdict& verdict) const
{
    // A non-negative slot marks an analog source. Digital sources are then described by rule
    // number, using either the direction words or the button bit.
    if (source.slot >= 0) {
        return "analog[" + std::to_string(source.slot) + "], the " + SlotName(source.slot);
    }
    const olva::input::DigitalRule* rule = olva::input::DigitalRuleByNumber(source.rule);
    if (rule->decision == olva::input::Decision::Direction) {
        return "rule " + std::to_string(source.rule) + ", " + verdict.direction + " of the " +
               KindName(source.kind) + " controller's stick or pad position";
    }
    return "rule " + std::to_string(source.rule) + ", " + BitText(olva::input::ButtonBit(rule->button, source.kind)) +
           " of the " + KindName(source.kind) + " controller's " + verdict.mask + " mask";
}

std::vector<std::size_t> Chain::AskedHands() const
{
    if (!m_request.hand) {
        // With no hand requested, both hands are returned, left first; AskedWords and the Sources
        // failure rely on front() being the requested hand when there is one.
        return {kLeft, kRight};
    }
    return {*m_request.hand == olva::input::Hand::Left ? kLeft : kRight};
}

std::string Chain::AskedWords() const
{
    return m_request.hand ? std::string("the ") + kHandNames[AskedHands().front()] + " hand" : "either hand";
}

bool Chain::Hold(std::string step, std::string file, std::string location, std::string message)
{
    // A passing step's code is its own step name, while a failing step carries the cause code.
    // Steps appear in m_out.steps in the order they are called.
    std::string code = step;
    m_out.steps.push_back({std::move(step), true, std::move(code), std::move(file), std::move(location),
                           std::move(message)});
    return true;
}

bool Chain::Fail(std::string step, const char* code, std::string file, std::string location, std::string message)
{
    // Each failure overwrites m_out.cause, so the cause is that of the last failing step recorded.
    m_out.cause = code;
    m_out.steps.push_back({std::move(step), false, code, std::move(file), std::move(location), std::move(message)});
    return false;
}

}  // namespace olva::check::detail
