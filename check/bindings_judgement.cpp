/*
 * Judges each selected binding file and writes the results into m_report. CheckBindingFile reads
 * and validates the document, then WalkSources runs the library's own walk. For each source,
 * WalkSource files every output under an ActionReport that ActionFor finds or creates in
 * file.actions, and adds a SourceUse for each hand path. Once the walk is done, the actions are
 * sorted and JudgeActions gives each use a verdict, raising warnings for duplicates, unread analog
 * sources, shared touch bits and unbound actions. Every action is keyed by its lower-cased name,
 * so each lookup and comparison here goes through LowerKey.
 */
#include "bindings_checker.h"

#include "source_verdict.h"

#include "input/model/digital_rules.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace olva::check::detail {

using olva::input::ActionClass;
using olva::input::ControllerTable;
using olva::input::DocumentError;
using olva::input::EqualsIgnoreCase;
using olva::input::LowerKey;
using olva::input::ReadStatus;

namespace {

// Ignores letter case, so "/User/Head/x" starts with "/user/head". A path shorter than the prefix
// gives false before substr is taken.
bool StartsWithIgnoringCase(std::string_view path, std::string_view prefix)
{
    return path.size() >= prefix.size() && EqualsIgnoreCase(path.substr(0, prefix.size()), prefix);
}

}  // namespace

// file.usable becomes true only once the document parses and passes ValidateBindings. A file that
// fails either step is never walked or judged, and its actions and sets stay empty.
void BindingsChecker::CheckBindingFile(BindingFileReport& file)
{
    Json::Value document;
    DocumentError error;
    file.status = olva::input::ReadJsonDocument(file.path, document, &error);
    if (file.status == ReadStatus::Unopened) {
        return;  // reported with the entry that names it
    }
    if (file.status != ReadStatus::Parsed) {
        // Only InvalidJson gets "invalid-json"; any other status that is neither Parsed nor
        // Unopened is reported as "unreadable-document".
        AddDocumentError(m_report.findings, file.status == ReadStatus::InvalidJson ? "invalid-json" : "unreadable-document",
                         error);
        return;
    }
    // ValidateBindings answers with an optional error, and checks against the registered set names
    // as well as the document's shape.
    if (auto invalid = olva::input::ValidateBindings(document, m_report.setNames, file.path)) {
        AddDocumentError(m_report.findings, "invalid-document", *invalid);
        return;
    }
    file.usable = true;
    WalkSources(document, file);
    // Declared actions in manifest order, then the undeclared in order of use.
    std::stable_sort(file.actions.begin(), file.actions.end(), [](const ActionReport& a, const ActionReport& b) {
        // An undeclared action ranks INT32_MAX, after every declared one. Because the sort is
        // stable, equal ranks keep the order in which the walk first created them. For example,
        // declared indices 2 and 0 plus an undeclared "jump" end up as 0, 2, jump.
        const auto rank = [](const ActionReport& r) { return r.declared ? r.manifestIndex : INT32_MAX; };
        return rank(a) < rank(b);
    });
    // Runs after the sort, so per-action findings come out in manifest order.
    JudgeActions(file);
}

// Finds the action by a linear search on the lower-cased key and creates it on first use. A
// reference it returns stays valid only until the next call that appends to file.actions, because
// push_back may reallocate.
ActionReport& BindingsChecker::ActionFor(BindingFileReport& file, const std::string& outputName,
                                         const std::string& location)
{
    const std::string key = LowerKey(outputName);
    auto found = std::find_if(file.actions.begin(), file.actions.end(),
                              [&](const ActionReport& action) { return action.key == key; });
    if (found != file.actions.end()) {
        return *found;
    }
    // As the lookup creates it: the manifest's name and type, or the
    // lower-cased name and "<unset>".
    ActionReport action;
    action.key = key;
    // firstOutput is the location where the action was first named; later uses do not change it.
    // The undeclared-action finding points there.
    action.firstOutput = location;
    // Find gives the manifest index for the key. The name and type are then taken from the
    // manifest exactly as written, not from the binding file's spelling.
    if (const auto declared = m_declaredActions.Find(key)) {
        const Json::Value& element = Manifest()["actions"][*declared];
        action.declared = true;
        action.manifestIndex = static_cast<int>(*declared);
        action.name = element["name"].asString();
        action.type = element["type"].asString();
    } else {
        action.name = key;
        action.type = "<unset>";
    }
    // The class is decided from the type string alone, and JudgeActions switches on it.
    action.actionClass = olva::input::ClassifyActionType(action.type);
    file.actions.push_back(std::move(action));
    return file.actions.back();
}

// Walks the sources in the order the library builds them, with the library's
// own walk: action sets by ascending registered name, then sources in array
// order, then the input keys in their fixed order.
void BindingsChecker::WalkSources(const Json::Value& document, BindingFileReport& file)
{
    // A std::set both drops duplicate set names and iterates them in ascending order, which is the
    // order the walk promises.
    const std::set<std::string> registered(m_report.setNames.begin(), m_report.setNames.end());
    // A document that is not an object yields a null "bindings". CheckSetKeys then returns at
    // once, and each set is recorded as absent.
    const Json::Value& all = document.isObject() ? document["bindings"] : Json::Value::nullSingleton();

    CheckSetKeys(all, file);

    for (const std::string& setName : registered) {
        // The location prefix "bindings" → set → "sources" is built once per set and handed to
        // every source in it.
        const std::string sourcesAt = olva::input::JsonMemberLocation(olva::input::JsonMemberLocation("bindings", setName), "sources");
        const Json::ArrayIndex count = olva::input::ForEachBoundSource(
            document, setName, [&](const olva::input::BindingSource& source) { WalkSource(source, setName, sourcesAt, file); });
        // Every registered set gets a SetBinding, even one the file does not mention. isMember
        // compares exactly, so presence means the key as registered.
        file.sets.push_back(SetBinding{setName, all.isObject() && all.isMember(setName), count});
    }
}

void BindingsChecker::WalkSource(const olva::input::BindingSource& source, const std::string& setName,
                                 const std::string& sourcesAt, BindingFileReport& file)
{
    const Json::Value& element = source.element();
    // A source whose "inputs" is missing or not an object is skipped without any finding, and its
    // path and mode are not checked.
    const Json::Value& inputs = element.isObject() ? element["inputs"] : Json::Value::nullSingleton();
    if (!inputs.isObject()) {
        return;
    }
    const std::string sourceAt = olva::input::JsonElementLocation(sourcesAt, source.index());
    CheckUnknownInputs(inputs, sourceAt, file);
    bool hasOutput = false;
    bool underHand = false;
    source.ForEachOutput([&](std::string_view inputKey, const Json::Value& output) {
        hasOutput = true;
        const std::string outputAt = olva::input::JsonMemberLocation(
            olva::input::JsonMemberLocation(olva::input::JsonMemberLocation(sourceAt, "inputs"), inputKey), "output");
        // ActionFor runs before the hand test. An action named only by sources outside the hands
        // therefore still gets an ActionReport, but with no uses, and counts as unbound later.
        ActionReport& action = ActionFor(file, output.asString(), outputAt);
        const std::string path = element["path"].asString();
        // Without a hand, the output only creates or finds the action; no SourceUse is stored for
        // it.
        const std::optional<olva::input::Hand> side = olva::input::HandOfSourcePath(path);
        if (!side) {
            return;
        }
        underHand = true;
        SourceUse use;
        use.setName = setName;
        use.inputKey = std::string(inputKey);
        use.location = outputAt;
        use.path = path;
        use.mode = element["mode"].asString();
        // component keeps the path from UserPathLength(*side) onward. Digital verdicts, analog
        // slots and touch-bit messages are judged by this remainder.
        use.component = path.substr(olva::input::UserPathLength(*side));
        // Left goes to kLeft and any other hand to kRight.
        action.hands[*side == olva::input::Hand::Left ? kLeft : kRight].push_back(std::move(use));
    });
    // Path and mode are read only for a source with an output, and the mode
    // only under a hand.
    if (hasOutput && !underHand) {
        CheckIgnoredPath(element["path"].asString(), olva::input::JsonMemberLocation(sourceAt, "path"), file);
    } else if (underHand) {
        CheckMode(element["mode"].asString(), olva::input::JsonMemberLocation(sourceAt, "mode"), file);
    }
}

// Keys under "bindings" that no registered action set reads.
void BindingsChecker::CheckSetKeys(const Json::Value& all, const BindingFileReport& file)
{
    if (!all.isObject()) {
        return;
    }
    // Exact matches are the keys the library reads, so only the others are reported.
    const std::set<std::string> registered(m_report.setNames.begin(), m_report.setNames.end());
    for (const std::string& key : all.getMemberNames()) {
        if (registered.count(key) != 0) {
            continue;
        }
        const std::string at = olva::input::JsonMemberLocation("bindings", key);
        // This catches a key that differs from a registered name only in case, for example "Main"
        // when "main" is registered. Any other key is reported as an undeclared set.
        if (registered.count(LowerKey(key)) != 0) {
            m_report.findings.Add(Severity::Warning, "set-key-case", file.path, at,
                                  "the library looks action sets up under their lower-cased name " +
                                      Quoted(LowerKey(key)) + ", so this key never matches");
        } else {
            m_report.findings.Add(Severity::Warning, "undeclared-set", file.path, at,
                                  "the manifest declares no action set " + Quoted(key) +
                                      ", so these bindings are never built" + DidYouMean(key, m_report.setNames));
        }
    }
}

// Members of "inputs" other than the eight input keys are never looked at;
// the keys are member names, so their letter case must be exact.
void BindingsChecker::CheckUnknownInputs(const Json::Value& inputs, const std::string& sourceAt,
                                         const BindingFileReport& file)
{
    // Built once from kInputKeys. std::find compares exactly, so "Click" counts as unknown even
    // though "click" is an input key.
    static const std::vector<std::string> kKeys(std::begin(olva::input::kInputKeys),
                                                std::end(olva::input::kInputKeys));
    for (const std::string& key : inputs.getMemberNames()) {
        if (std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end()) {
            continue;
        }
        // The finding points at the unknown member itself under "inputs".
        m_report.findings.Add(
            Severity::Warning, "unknown-input", file.path,
            olva::input::JsonMemberLocation(olva::input::JsonMemberLocation(sourceAt, "inputs"), key),
            "input " + Quoted(key) +
                " is none of \"click\", \"position\", \"touch\", \"pull\", \"north\", \"south\", \"east\" and "
                "\"west\" (written exactly so), so the library ignores it" +
                DidYouMean(key, kKeys));
    }
}

// A source with an output under neither hand: under the head or the gamepad
// it is ignored by design; under no known user path it is most likely a typo.
void BindingsChecker::CheckIgnoredPath(const std::string& path, const std::string& at, const BindingFileReport& file)
{
    const auto under = [&](std::string_view userPath) {
        // The prefix must end at the path's end or at a '/', so "/user/headset" is not under
        // "/user/head".
        return StartsWithIgnoringCase(path, userPath) && (path.size() == userPath.size() || path[userPath.size()] == '/');
    };
    if (under("/user/head") || under("/user/gamepad")) {
        m_report.findings.Add(Severity::Warning, "ignored-user-path", file.path, at,
                              Quoted(path) + " is under neither \"/user/hand/left\" nor \"/user/hand/right\"; the "
                                             "library ignores this source");
        return;
    }
    // The closest user path to the path's first segments, with the rest kept.
    std::string suggestion;
    // First tries the first three segments against the hand paths, then the first two against head
    // and gamepad, and keeps the first match. For "/usr/hand/left/input/x", three segments end at
    // index 14, giving the prefix "/usr/hand/left". If that is matched to "/user/hand/left", the
    // suggestion becomes "/user/hand/left/input/x".
    for (std::size_t segments : {3, 2}) {
        std::size_t end = 0;
        // If the path has fewer slashes than the segment count, end becomes npos, the whole path
        // is compared, and nothing is appended to the suggestion.
        for (std::size_t n = 0; n < segments && end != std::string::npos; ++n) {
            end = path.find('/', end + 1);
        }
        const std::string prefix = path.substr(0, end);
        const std::string closest =
            ClosestName(prefix, segments == 3 ? std::vector<std::string>{"/user/hand/left", "/user/hand/right"} :
                                                std::vector<std::string>{"/user/head", "/user/gamepad"});
        if (!closest.empty()) {
            suggestion = "; did you mean " + Quoted(closest + (end == std::string::npos ? "" : path.substr(end))) + "?";
            break;
        }
    }
    // Added whether or not a suggestion was found; without one, the message simply ends after
    // "ignores this source".
    m_report.findings.Add(Severity::Warning, "unknown-user-path", file.path, at,
                          Quoted(path) + " is under none of the user paths \"/user/head\", \"/user/hand/left\", "
                                         "\"/user/hand/right\" and \"/user/gamepad\"; the library ignores this source" +
                              suggestion);
}

// The library compares a mode only with "dpad"; any other reads as a plain
// button, trigger or stick.
void BindingsChecker::CheckMode(const std::string& mode, const std::string& at, const BindingFileReport& file)
{
    static const std::vector<std::string> kModes = {"button", "trigger", "joystick", "trackpad", "dpad"};
    // An empty mode is accepted without a finding, and a known mode matches in any letter case.
    if (mode.empty() || std::any_of(kModes.begin(), kModes.end(),
                                    [&](const std::string& known) { return EqualsIgnoreCase(mode, known); })) {
        return;
    }
    m_report.findings.Add(Severity::Warning, "unknown-mode", file.path, at,
                          "mode " + Quoted(mode) +
                              " is none of \"button\", \"trigger\", \"joystick\", \"trackpad\" and \"dpad\"; the "
                              "library compares a mode only with \"dpad\" and reads any other as a plain button, "
                              "trigger or stick" +
                              DidYouMean(mode, kModes));
}

// Rebuilt on every call from the manifest, in manifest order. A manifest that is not an object, or
// whose "actions" is not an array, gives an empty list.
std::vector<std::string> BindingsChecker::DeclaredActionNames() const
{
    std::vector<std::string> names;
    const Json::Value& actions = m_manifest.isObject() ? Manifest()["actions"] : Json::Value::nullSingleton();
    for (Json::ArrayIndex i = 0; actions.isArray() && i < actions.size(); ++i) {
        names.push_back(actions[i]["name"].asString());
    }
    return names;
}

void BindingsChecker::JudgeActions(BindingFileReport& file)
{
    for (ActionReport& action : file.actions) {
        // A declared type the queries refuse is reported at the manifest's
        // "type"; an undeclared action here, where it is named.
        if (action.actionClass == ActionClass::Other && !action.declared) {
            const std::string because = "is not declared in the manifest's \"actions\", so its type is \"<unset>\"";
            m_report.findings.Add(Severity::Warning, "undeclared-action", file.path,
                                  action.firstOutput,
                                  "action " + Quoted(action.name) + " " + because +
                                      ": every digital and analog query for it returns -8" +
                                      DidYouMean(action.name, DeclaredActionNames()));
        }
        // Each hand is judged on its own. firstByRule maps a digital rule number to the first use
        // it decides on that hand.
        for (std::size_t hand : {kLeft, kRight}) {
            std::map<int, const SourceUse*> firstByRule;
            for (std::size_t i = 0; i < action.hands[hand].size(); ++i) {
                SourceUse& use = action.hands[hand][i];
                Verdict& verdict = use.verdict;
                switch (action.actionClass) {
                case ActionClass::Other:
                    verdict.effect = "none";
                    verdict.text = "never read: the action's type is neither boolean nor analog";
                    break;
                case ActionClass::Digital:
                    // A nonzero code means DigitalVerdict found this use faulty. That use is
                    // reported and never entered into firstByRule, so it cannot be the first of a
                    // duplicate.
                    verdict = DigitalVerdict(use.component, use.inputKey, use.mode);
                    if (!verdict.code.empty()) {
                        m_report.findings.Add(Severity::Warning, verdict.code, file.path, use.location,
                                              "boolean action " + Quoted(action.name) + " on " + Quoted(use.path) + " is " +
                                                  verdict.text);
                    } else if (const auto [first, inserted] = firstByRule.insert({verdict.rule, &use}); !inserted) {
                        // One rule decides one input with one edge flag, so a
                        // second source it decides (the stick and the pad
                        // included) reads and moves the same flag again.
                        m_report.findings.Add(Severity::Warning, "duplicate-source", file.path, use.location,
                                              "action " + Quoted(action.name) + " already reads this input on the " +
                                                  kHandNames[hand] + " hand through " + Quoted(first->second->path) +
                                                  " input " + Quoted(first->second->inputKey) + " (rule " +
                                                  std::to_string(verdict.rule) + "); the copy makes it report the input twice");
                    }
                    break;
                case ActionClass::Analog:
                    // Only the first source on a hand gets a slot; every later one gets -1 and is
                    // reported as unread. A negative slot from AnalogSlotFor means the component
                    // carries no analog value.
                    verdict.slot = i == 0 ? olva::input::AnalogSlotFor(use.component) : -1;
                    if (i > 0) {
                        verdict.effect = "none";
                        verdict.text = "never read: analog data reads only the first source of a hand";
                        m_report.findings.Add(Severity::Warning, "analog-source-unread", file.path, use.location,
                                              "analog action " + Quoted(action.name) + " reads only its first " +
                                                  kHandNames[hand] + "-hand source (" + action.hands[hand][0].path +
                                                  "); this one is never read");
                    } else if (verdict.slot < 0) {
                        verdict.effect = "none";
                        verdict.text = "no analog value: reports active with x and y 0";
                        verdict.code = "analog-source-no-value";
                        m_report.findings.Add(Severity::Warning, verdict.code, file.path, use.location,
                                              "analog action " + Quoted(action.name) + " is bound to " + Quoted(use.path) +
                                                  ", which has no analog value; it reports active with 0" +
                                                  ComponentSuggestion(use.component));
                    } else {
                        // The slot number and its name go into the verdict text, for example
                        // "analog[n]: " followed by SlotName(n).
                        verdict.effect = "analog";
                        verdict.text = "analog[" + std::to_string(verdict.slot) + "]: " + SlotName(verdict.slot);
                    }
                    break;
                }
            }
        }
    }

    // Only a file selected for the touch controller is checked for shared bits.
    if (file.withTouchController) {
        CheckSharedTouchBits(file);
    }

    // A file that gives no action any source is one finding, not one per
    // declared action.
    const bool anySource = std::any_of(file.actions.begin(), file.actions.end(), [](const ActionReport& action) {
        return !action.hands[kLeft].empty() || !action.hands[kRight].empty();
    });
    if (!anySource) {
        m_report.findings.Add(Severity::Warning, "no-sources", file.path, "",
                              "no action gets a source on either hand from this file; when it is selected every action "
                              "stays inactive");
        // Returning here skips the per-action unbound findings that the shared no-sources finding
        // already covers.
        return;
    }

    // Declared actions that this file leaves without a source on either hand.
    const Json::Value& actions = Manifest()["actions"];
    // seen skips a manifest name whose lower-cased form has already been handled, so names
    // differing only in case give one finding.
    std::set<std::string> seen;
    for (Json::ArrayIndex i = 0; actions.isArray() && i < actions.size(); ++i) {
        const std::string name = actions[i]["name"].asString();
        if (!seen.insert(LowerKey(name)).second) {
            continue;
        }
        auto found = std::find_if(file.actions.begin(), file.actions.end(),
                                  [&](const ActionReport& action) { return action.key == LowerKey(name); });
        // An action counts as unbound when it was never named, or when it was named only by
        // sources outside the hands.
        if (found == file.actions.end() || (found->hands[kLeft].empty() && found->hands[kRight].empty())) {
            // Reported at the action's "name" in the manifest; the binding file appears only in
            // the message.
            m_report.findings.Add(Severity::Warning, "unbound-action", m_report.manifest,
                                  olva::input::JsonMemberLocation(olva::input::JsonElementLocation("actions", i), "name"),
                                  "action " + Quoted(name) + " has no source on either hand in " + file.path);
        }
    }
}

// The touch controller reports menu, grip and trigger in the B, X and Y
// bits: two different buttons bound on one hand then fire together.
void BindingsChecker::CheckSharedTouchBits(const BindingFileReport& file)
{
    using olva::input::Decision;
    // Records the first use to claim a bit: its button, its component for the message, and its
    // action's name.
    struct FirstUse {
        olva::input::Button button;
        std::string component;
        std::string action;
    };
    for (std::size_t hand : {kLeft, kRight}) {
        // The key pairs the decision with the bit, so the same bit number under the click mask and
        // under the touch mask do not clash.
        std::map<std::pair<Decision, uint64_t>, FirstUse> byBit;
        for (const ActionReport& action : file.actions) {
            if (action.actionClass != ActionClass::Digital) {
                continue;
            }
            for (const SourceUse& use : action.hands[hand]) {
                const olva::input::DigitalRule* rule = olva::input::DigitalRuleByNumber(use.verdict.rule);
                // Only uses judged "digital" with a known rule are compared; Direction rules are
                // left out.
                if (use.verdict.effect != "digital" || rule == nullptr || rule->decision == Decision::Direction) {
                    continue;
                }
                // The bit is always taken for OLVA_INPUT_TYPE_TOUCH, because this check only runs
                // for the touch controller.
                const uint64_t bit = olva::input::ButtonBit(rule->button, OLVA_INPUT_TYPE_TOUCH);
                const auto [first, inserted] =
                    byBit.insert({{rule->decision, bit}, FirstUse{rule->button, use.component, action.name}});
                // The first use of a bit, or a later use of the same button, passes silently. Each
                // later use of a different button on that bit is reported against the first.
                if (inserted || first->second.button == rule->button) {
                    continue;
                }
                // ClickBit names the click mask; any other non-Direction decision is described as
                // touch.
                const char* mask = rule->decision == Decision::ClickBit ? "click" : "touch";
                m_report.findings.Add(Severity::Warning, "touch-shared-bit", file.path, use.location,
                                      "on a touch controller " + Quoted(first->second.component) + " and " +
                                          Quoted(use.component) + " read the same " + mask + " " + BitText(bit) +
                                          " of the " + kHandNames[hand] + " hand, so " + Quoted(first->second.action) +
                                          " and " + Quoted(action.name) + " turn on together");
            }
        }
    }
}

}  // namespace olva::check::detail
