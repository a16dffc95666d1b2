/*
 * Builds the bindings HTML page from the JSON report that the bindings check itself prints, then
 * writes it. RunBindingsCheckWithPage runs the check once with json set, parses the report, and
 * has BindingsPageFromReport turn it, together with the manifest's declared action names, into
 * setups, per-hand bindings, unbound actions and findings. The small accessors read the report
 * without trusting its shape: a missing or mistyped member becomes an empty string, an empty array
 * or null. After the page is written, the check runs again with the caller's options, and that
 * run's output and status are returned.
 */
#include "html_bindings_report.h"

#include "input/model/documents.h"
#include "input/olva_input.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace olva::check {

namespace {

using json = nlohmann::ordered_json;
using olva::input::EqualsIgnoreCase;
using olva::input::LowerKey;

// Returns the member only when it is present and a string; anything else reads as empty, which the
// lookups below treat as no value.
std::string Text(const json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A member that is an array, or an empty array: the report is read without
// assuming its shape.
const json& Array(const json& object, const char* key)
{
    static const json empty = json::array();
    if (!object.is_object()) {
        return empty;
    }
    const auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : empty;
}

// Returns the member whatever its type, or a shared null when the object or member is missing, so
// callers test is_object on the result.
const json& Member(const json& object, const char* key)
{
    static const json none;
    if (!object.is_object()) {
        return none;
    }
    const auto found = object.find(key);
    return found != object.end() ? *found : none;
}

html::PageFinding FindingOf(const json& finding)
{
    return {Text(finding, "severity"), Text(finding, "code"), Text(finding, "file"), Text(finding, "location"),
            Text(finding, "message")};
}

// Devices are listed in the fixed order left, right, gamepad, skipping any the setup lacks. For
// example, left "touch" alone gives "left hand: touch controller", and no controller at all gives
// "none".
std::string ControllerWords(const json& controllers)
{
    std::string words;
    for (const char* device : {"left", "right", "gamepad"}) {
        const std::string kind = Text(controllers, device);
        if (kind.empty()) {
            continue;
        }
        const std::string what = kind == "touch" || kind == "joystick" ? kind + " controller" : "input type " + kind;
        words += (words.empty() ? "" : ", ") + std::string(device) +
                 (std::string(device) == "gamepad" ? ": " : " hand: ") + what;
    }
    return words.empty() ? "none" : words;
}

// The kind drawn for a hand: the setup's when it is one of the two hand
// controller kinds, else the kind of the selected entry.
void ChooseKind(html::PageHand& hand, const std::string& setupKind, const std::string& controllerType)
{
    // A hand counts as connected whenever the setup names any kind for it, including a kind that
    // is not one of the two hand controllers.
    hand.connected = !setupKind.empty();
    if (setupKind == "touch" || setupKind == "joystick") {
        hand.kind = setupKind == "touch" ? html::ControllerKind::Touch : html::ControllerKind::Joystick;
        return;
    }
    // Otherwise the drawing follows the selected entry: an "OLVA_Touch" entry, matched ignoring
    // case, is drawn as touch and any other entry as joystick, with a note explaining why.
    const bool touchEntry = EqualsIgnoreCase(controllerType, "OLVA_Touch");
    hand.kind = touchEntry ? html::ControllerKind::Touch : html::ControllerKind::Joystick;
    const std::string drawn = touchEntry ? "touch" : "joystick";
    hand.kindNote = setupKind.empty() ? "not in this setup; drawn as a " + drawn + " controller, the kind of the "
                                        "selected entry" :
                                        "input type " + setupKind + " in this setup: no digital rule reads it; "
                                        "drawn as a " + drawn + " controller";
}

}  // namespace

// Names are deduplicated ignoring case, keeping the first spelling. Entries that are not objects
// or have no string name are skipped, and an unparsed or non-object manifest gives an empty list.
std::vector<std::string> DeclaredActionNames(const std::string& manifest)
{
    Json::Value document;
    std::vector<std::string> names;
    if (olva::input::ReadJsonDocument(manifest, document) != olva::input::ReadStatus::Parsed || !document.isObject()) {
        return names;
    }
    const Json::Value& actions = document["actions"];
    std::set<std::string> seen;
    for (Json::ArrayIndex i = 0; actions.isArray() && i < actions.size(); ++i) {
        const Json::Value& name = actions[i].isObject() ? actions[i]["name"] : Json::Value::nullSingleton();
        if (name.isString() && seen.insert(LowerKey(name.asString())).second) {
            names.push_back(name.asString());
        }
    }
    return names;
}

html::BindingsPage BindingsPageFromReport(const json& report, const std::vector<std::string>& declaredActions)
{
    html::BindingsPage page;
    page.manifest = Text(report, "manifest");
    // Missing counts read as 0 through value's default.
    page.errors = report.value("errors", 0);
    page.warnings = report.value("warnings", 0);

    const json& files = Array(report, "binding_files");
    const json& findings = Array(report, "findings");
    // Collects the files that at least one setup's selected entry reads. Findings on any other
    // file go to the page-level list at the end.
    std::set<std::string> selectedFiles;
    for (const json& setup : Array(report, "setups")) {
        const json& selected = Member(setup, "selected");
        if (selected.is_object()) {
            selectedFiles.insert(Text(selected, "binding_file"));
        }
    }

    for (const json& setup : Array(report, "setups")) {
        html::PageSetup out;
        out.name = Text(setup, "name");
        out.spec = Text(setup, "spec");
        const json& controllers = Member(setup, "controllers");
        out.controllers = ControllerWords(controllers);
        out.hands[0].right = false;
        out.hands[1].right = true;
        const json& selected = Member(setup, "selected");
        // A setup with no selected entry keeps only its reason; it gets no kinds, bindings or
        // unbound actions.
        if (!selected.is_object()) {
            out.reason = Text(setup, "reason");
            page.setups.push_back(std::move(out));
            continue;
        }
        out.selected = true;
        // The entry label reads like default_bindings[2] "OLVA_Touch", and a missing index prints
        // as -1.
        out.entry = "default_bindings[" + std::to_string(selected.value("index", -1)) + "] \"" +
                    Text(selected, "controller_type") + "\"";
        out.reason = Text(selected, "reason");
        out.bindingFile = Text(selected, "binding_file");
        ChooseKind(out.hands[0], Text(controllers, "left"), Text(selected, "controller_type"));
        ChooseKind(out.hands[1], Text(controllers, "right"), Text(selected, "controller_type"));

        // Finds the selected binding file among the report's files by name; when several entries
        // share that name, the last one is used.
        const json* file = nullptr;
        for (const json& candidate : files) {
            if (Text(candidate, "file") == out.bindingFile) {
                file = &candidate;
            }
        }
        std::set<std::string> locations;  // of the bindings, to place findings
        std::set<std::string> boundActions;
        // A file that is missing from the report, cannot be opened or was rejected contributes no
        // bindings, so every declared action is then listed as unbound for this setup.
        if (file == nullptr || !file->value("opened", false)) {
            out.fileState = "cannot be opened: the library reads empty bindings and no action gets a source";
        } else if (!file->value("accepted", false)) {
            out.fileState = "rejected by the library (see the findings)";
        } else {
            for (const json& action : Array(*file, "actions")) {
                for (std::size_t hand = 0; hand < 2; ++hand) {
                    // The component is what follows the first 15 or 16 characters:
                    // "/user/hand/left/input/trigger" gives "/input/trigger", and a shorter path
                    // gives an empty component.
                    const std::size_t userPathLength = hand == 0 ? 15 : 16;  // "/user/hand/left", "/user/hand/right"
                    for (const json& use : Array(action, hand == 0 ? "left" : "right")) {
                        html::PageBinding binding;
                        binding.action = Text(action, "name");
                        binding.actionType = Text(action, "type");
                        binding.path = Text(use, "path");
                        binding.component = binding.path.size() >= userPathLength ? binding.path.substr(userPathLength) : "";
                        binding.how = Text(use, "input");
                        binding.mode = Text(use, "mode");
                        binding.actionSet = Text(use, "action_set");
                        binding.effect = Text(use, "effect");
                        binding.description = Text(use, "description");
                        binding.location = Text(use, "location");
                        // A finding is attached to a binding when it names the same file and the
                        // same location.
                        for (const json& finding : findings) {
                            if (Text(finding, "file") == out.bindingFile &&
                                Text(finding, "location") == binding.location) {
                                binding.findings.push_back(FindingOf(finding));
                            }
                        }
                        // Locations and lowered action names are gathered so that, afterwards, the
                        // leftover findings and the unbound actions can be told apart.
                        locations.insert(binding.location);
                        boundActions.insert(LowerKey(binding.action));
                        out.hands[hand].bindings.push_back(std::move(binding));
                    }
                }
            }
        }
        // Unbound actions keep the manifest's order and spelling; the match against bound actions
        // ignores case.
        for (const std::string& name : declaredActions) {
            if (boundActions.count(LowerKey(name)) == 0) {
                out.unboundActions.push_back(name);
            }
        }
        for (const json& finding : findings) {
            // Findings on this setup's file that match no binding location are shown on the setup
            // itself, so each one appears once for every setup that reads the file.
            if (Text(finding, "file") == out.bindingFile && locations.count(Text(finding, "location")) == 0) {
                out.findings.push_back(FindingOf(finding));
            }
        }
        page.setups.push_back(std::move(out));
    }
    // Everything not about a selected binding file: the manifest, entries
    // never selected, files no setup reads.
    for (const json& finding : findings) {
        // These findings are left out of the setups above and shown only at page level.
        if (selectedFiles.count(Text(finding, "file")) == 0) {
            page.findings.push_back(FindingOf(finding));
        }
    }
    return page;
}

// The file is created or truncated and written in binary mode, so the text reaches it byte for
// byte. A failure on close is reported too, since buffered data is flushed only then.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
        // errno may be unset after a failed stream write, so a fixed reason is used instead.
        error = errno != 0 ? std::strerror(errno) : "write failed";
        return false;
    }
    return true;
}

int RunBindingsCheckWithPage(const BindingsOptions& options, const std::string& htmlFile, std::ostream& out,
                             std::ostream& err)
{
    // A copy of the options forces JSON output so the report can be parsed; the exit status of
    // this run is not used.
    BindingsOptions asJson = options;
    asJson.json = true;
    std::ostringstream reportText;
    RunBindingsCheck(asJson, reportText);
    const json report = json::parse(reportText.str());
    const std::string page = html::RenderBindingsPage(BindingsPageFromReport(report, DeclaredActionNames(options.manifest)));
    std::string error;
    if (!WriteTextFile(htmlFile, page, error)) {
        err << "olva-check: cannot write " << htmlFile << ": " << error << '\n';
        return 1;
    }
    // The check runs again with the caller's options, so out gets the usual report and the
    // returned status is that run's.
    return RunBindingsCheck(options, out);
}

}  // namespace olva::check
