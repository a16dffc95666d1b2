// olva_check_manifest: the olva-check bindings findings for an application.
#include <olva/olva_diagnostics.h>

#include "bindings_judgement.h"
#include "bindings_model.h"
#include "platform/c_boundary.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// "left=joystick;none" and the like; false when any setup does not parse.
bool ParseSetups(std::string_view text, std::vector<olva::check::ControllerSetup>& out)
{
    // Each piece between semicolons is parsed as one setup, so "a;b" gives two; the parser's error
    // text is discarded.
    while (true) {
        const std::size_t semicolon = text.find(';');
        olva::check::ControllerSetup setup;
        std::string unused;
        // substr(0, npos) takes the rest of the text, so the last piece needs no trailing
        // semicolon.
        if (!olva::check::ParseControllerSetup(text.substr(0, semicolon), setup, unused)) {
            return false;
        }
        out.push_back(std::move(setup));
        if (semicolon == std::string_view::npos) {
            return true;
        }
        // Setups parsed before a failing piece stay in out, but the caller then returns
        // OLVA_RESULT_INVALID_ARGUMENT.
        text.remove_prefix(semicolon + 1);
    }
}

}  // namespace

extern "C" int32_t olva_check_manifest(const char* manifestPath, const char* controllerSetup,
                                       olva_finding_callback callback, void* userData)
{
    // A null or empty path is refused before any work is done.
    if (manifestPath == nullptr || manifestPath[0] == '\0') {
        return OLVA_RESULT_INVALID_ARGUMENT;
    }
    // Out of memory, or a callback that threw: the check stops.
    return olva::CallAtCBoundary(int32_t{OLVA_RESULT_RUNTIME_FAILURE}, [&]() -> int32_t {
        std::vector<olva::check::ControllerSetup> setups;
        // Only a null setup text means the defaults; an empty string is parsed.
        if (controllerSetup == nullptr) {
            setups = olva::check::DefaultControllerSetups();
        } else if (!ParseSetups(controllerSetup, setups)) {
            return OLVA_RESULT_INVALID_ARGUMENT;
        }
        const olva::check::BindingsReport report = olva::check::CheckBindings(manifestPath, setups);
        for (const olva::check::Finding& finding : report.findings.list()) {
            // A null callback still runs the whole check, and the error count is still returned.
            if (callback == nullptr) {
                break;
            }
            // These pointers refer to strings in report, which lives only until this lambda
            // returns.
            const olva_finding shown = {
                finding.severity == olva::check::Severity::Error ? OLVA_FINDING_ERROR : OLVA_FINDING_WARNING,
                finding.code.c_str(), finding.file.c_str(), finding.location.c_str(), finding.message.c_str()};
            callback(&shown, userData);
        }
        // The count of errors, so 0 means no errors even when there are warnings.
        return report.findings.errors();
    });
}
