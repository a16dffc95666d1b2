/*
 * Runs the explain command by building an ExplainRequest from the options and asking ExplainAction
 * for the step chain from the documents alone. When a session is given and the documents show no
 * cause, it replays the session and asks again with the recorded input. ControllersOfSession has
 * to run before the request's setup is chosen, because the session's controllers are one source of
 * that setup, and it also fixes the frame count that ReplayForExplain uses later. The final
 * Explanation goes to ExplanationJson or PrintExplanation, and its cause decides the exit status.
 */
#include "explain_check.h"

#include "findings.h"
#include "terminal.h"
#include "wording.h"

namespace olva::check {

namespace {

// An empty optional means the explanation covers both hands, so the header names both.
const char* HandWords(const ExplainOptions& options)
{
    if (!options.hand) {
        return "both hands";
    }
    return *options.hand == olva::input::Hand::Left ? "the left hand" : "the right hand";
}

// This is the default setup when neither --setup nor a session names one. The parse's error text
// is thrown away, so the setup is whatever ParseControllerSetup leaves for this fixed spec.
ControllerSetup JoystickInEachHand()
{
    ControllerSetup setup;
    std::string ignored;
    ParseControllerSetup("left=joystick,right=joystick", setup, ignored);
    return setup;
}

}  // namespace

nlohmann::ordered_json ExplanationJson(const Explanation& explanation)
{
    nlohmann::ordered_json report;
    report["action"] = explanation.action;
    // An empty cause becomes JSON null rather than an empty string, so a reader can test for null
    // to see that nothing stops the action.
    report["cause"] = explanation.cause.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(explanation.cause);
    report["steps"] = nlohmann::ordered_json::array();
    for (const ExplainStep& step : explanation.steps) {
        // Every step carries the same six fields in the same order, whether or not it holds,
        // because ordered_json keeps insertion order.
        report["steps"].push_back({{"step", step.step},
                                   {"holds", step.holds},
                                   {"code", step.code},
                                   {"file", step.file},
                                   {"location", step.location},
                                   {"message", step.message}});
    }
    return report;
}

void PrintExplanation(const Explanation& explanation, const ExplainOptions& options, const SessionInput& session,
                      const ControllerSetup& setup, std::ostream& out)
{
    const Style style(ColourWanted());
    out << style.Bold("Action " + Quoted(explanation.action) + ", from the manifest to the input") << '\n'
        << "  manifest     " << options.manifest << '\n'
        << "  hands        " << HandWords(options) << '\n'
        << "  controllers  " << setup.name << '\n';
    // The session line appears only with --capture. The runtime is named only once a replay has
    // filled it in, and RunExplainCommand replays only when the documents alone found no cause.
    if (!options.session.empty()) {
        out << "  session      " << options.session
            << (options.frame ? ", frame " + std::to_string(*options.frame) : std::string(", every frame"))
            << (session.runtime.empty() ? std::string() : ", replayed on " + session.runtime) << '\n';
    }
    out << '\n';
    // "  3  ok     query          message..." with the message wrapped under
    // itself; the cause gets its code, file and location on a line of their own.
    constexpr std::size_t kMessageColumn = 25;
    for (std::size_t i = 0; i < explanation.steps.size(); ++i) {
        const ExplainStep& step = explanation.steps[i];
        // Steps are numbered from 1 and padded to three columns, so step 3 prints as "3" followed
        // by two spaces before its status word.
        const std::string number = Pad(std::to_string(i + 1), 3);
        if (step.holds) {
            // The message is wrapped behind 25 dots that stand in for the first line's prefix, so
            // the first line breaks at the same width as the later ones. The substr then drops the
            // dots, and the later lines are printed as WrapWords returns them for that indent.
            const std::vector<std::string> lines = WrapWords(
                std::string(kMessageColumn, '.') + step.message, kLineWidth, kMessageColumn);
            out << "  " << number << style.Green("ok") << "    " << Pad(step.step, 14)
                << lines.front().substr(kMessageColumn) << '\n';
            for (std::size_t l = 1; l < lines.size(); ++l) {
                out << lines[l] << '\n';
            }
            continue;
        }
        // A step that does not hold prints CAUSE with its code, then its file and location dimmed
        // on a line of their own, then its message wrapped under a seven-column indent.
        out << "  " << number << style.Red("CAUSE " + step.code) << '\n';
        if (!step.file.empty()) {
            out << "       " << style.Dim(step.file + (step.location.empty() ? "" : " " + step.location)) << '\n';
        }
        for (const std::string& line : WrapWords(step.message, kLineWidth - 7, 7)) {
            // Lines that WrapWords already starts with a space are printed as they are; only the
            // others get the seven-space indent here.
            out << (line.front() == ' ' ? "" : "       ") << line << '\n';
        }
    }
    out << '\n';
    // The verdict follows the explanation's cause rather than the steps: an empty cause means
    // nothing was found to stop the action.
    if (explanation.cause.empty()) {
        out << style.Green("Verdict: no cause found") << " - " << Quoted(explanation.action)
            << (options.session.empty() ? " is bound and recognised (give --capture to check its input too)" :
                                          " is bound, recognised and reports its input")
            << '\n';
    } else {
        out << style.Red("Verdict: " + explanation.cause) << " - " << Quoted(explanation.action)
            << " does not fire; see the step marked CAUSE" << '\n';
    }
}

// Session reading errors go to err with the tool's prefix. A usage mistake, such as a --frame
// outside the session, returns kExitUsage; any other failure returns kExitFindings.
int RunExplainCommand(const ExplainOptions& options, std::ostream& out, std::ostream& err)
{
    ExplainRequest request;
    request.manifest = options.manifest;
    request.action = options.action;
    request.hand = options.hand;
    request.query = options.query;
    SessionInput session;
    if (!options.session.empty()) {
        bool usage = false;
        std::string error;
        if (!ControllersOfSession(options, session, usage, error)) {
            err << "olva-check: " << error << '\n';
            return usage ? kExitUsage : kExitFindings;
        }
    }
    // The setup comes from --setup first, then from the controllers the session reports, and only
    // then from a joystick in each hand.
    request.setup = options.setup ? *options.setup : !options.session.empty() ? session.setup : JoystickInEachHand();

    // The documents first: a replay needs a manifest the library loads.
    Explanation explanation = ExplainAction(request);
    // The replay runs only when the documents found no cause. Otherwise the documents-only
    // explanation stands and session.runtime stays empty.
    if (!options.session.empty() && explanation.cause.empty()) {
        std::string error;
        if (!ReplayForExplain(options, session, error)) {
            err << "olva-check: " << options.session << ": " << error << '\n';
            return kExitFindings;
        }
        // The second call takes the replayed input so that the input steps can be judged, and its
        // result replaces the first one entirely.
        explanation = ExplainAction(request, &session.input);
    }
    if (options.json) {
        out << ExplanationJson(explanation).dump(2) << '\n';
    } else {
        PrintExplanation(explanation, options, session, request.setup, out);
    }
    return explanation.cause.empty() ? kExitClean : kExitFindings;
}

}  // namespace olva::check
