// Steps 9 and 10 of the chain, on what a capture replay or the live library
// saw: whether the library built the sources the documents give, and whether
// their inputs were ever on, with the action's own answers beside them.
#include "explain_steps.h"

#include "input/model/digital_rules.h"
#include "input/model/direction.h"

#include <algorithm>
#include <utility>

namespace olva::check {

bool SourceOn(const RecognisedSource& source, const HandFrame& frame) noexcept
{
    using olva::input::Decision;
    // Slots 0 to 2 read that analog pair, and any nonzero axis counts as on. Any other slot value
    // falls through to the rule lookup.
    if (source.slot >= 0 && source.slot < 3) {
        return frame.analog[source.slot].x != 0.0f || frame.analog[source.slot].y != 0.0f;
    }
    const olva::input::DigitalRule* rule = olva::input::DigitalRuleByNumber(source.rule);
    // An unknown rule number counts as off.
    if (rule == nullptr) {
        return false;
    }
    switch (rule->decision) {
    case Decision::ClickBit:
        return (frame.click & olva::input::ButtonBit(rule->button, source.kind)) != 0;
    case Decision::TouchBit:
        return (frame.touch & olva::input::ButtonBit(rule->button, source.kind)) != 0;
    case Decision::Direction:
        // Direction rules read only analog pair 0, whatever the source's path.
        return olva::input::DirectionOn(rule->direction, source.kind, frame.analog[0]);
    case Decision::Never:
        break;
    }
    return false;
}

Explanation ExplainAction(const ExplainRequest& request, const ExplainInput* input)
{
    // input may be null; Built and Input then return true without recording a step.
    return detail::Chain(request, input).Run();
}

namespace detail {

namespace {

// "3-7, 10" for the frame numbers listed, in ascending order.
std::string FrameRanges(const std::vector<int64_t>& frames)
{
    std::string text;
    // Runs of consecutive numbers collapse into ranges. Example: 3,4,5,6,7,10 advances j from 0 to
    // 4, giving "3-7", and then ", 10". A repeated number breaks a run ("3, 3"), so callers sort
    // and de-duplicate first.
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) {
            ++j;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(frames[i]) +
                (j > i ? "-" + std::to_string(frames[j]) : std::string());
        i = j + 1;
    }
    return text;
}

// "frame 3", "frames 3-7, 10" or "no frame".
std::string FramesWords(const std::vector<int64_t>& frames)
{
    return frames.empty() ? "no frame" : (frames.size() == 1 ? "frame " : "frames ") + FrameRanges(frames);
}

// "1 (A), 8 (trigger)": the bits set, with the buttons they stand for on
// this controller kind.
std::string BitList(uint64_t mask, OLVA_Device_InputType kind)
{
    using olva::input::Button;
    static constexpr std::pair<Button, const char*> kButtons[] = {
        {Button::A, "A"},       {Button::B, "B"},         {Button::X, "X"},       {Button::Y, "Y"},
        {Button::Menu, "menu"}, {Button::Grip, "grip"}, {Button::Trigger, "trigger"}, {Button::Thumb, "stick click"},
    };
    std::string text;
    // All 64 bits are scanned, so bits that no button maps to on this kind still appear, just
    // without names.
    for (int bit = 0; bit < 64; ++bit) {
        if ((mask >> bit & 1) == 0) {
            continue;
        }
        std::string names;
        for (const auto& [button, name] : kButtons) {
            // Several buttons may map to the same bit on one controller kind; their names are
            // joined with "or".
            if (olva::input::ButtonBit(button, kind) == uint64_t{1} << bit) {
                names += (names.empty() ? "" : " or ") + std::string(name);
            }
        }
        text += (text.empty() ? "" : ", ") + std::to_string(bit) + (names.empty() ? "" : " (" + names + ")");
    }
    return text;
}

}  // namespace

bool Chain::Built()
{
    // Without live input, such as on a replay, this step is skipped entirely and records nothing.
    if (m_input == nullptr || !m_input->live) {
        return true;
    }
    // A library that refuses the query itself: its record of the action was
    // made before a manifest declared it, or its input system is gone.
    for (const RecognisedSource& source : m_recognised) {
        const std::vector<HandAnswer>& answers = m_input->hands[source.hand].answers;
        // Only the latest answer of each recognised source's hand is examined; a hand with no
        // answers counts as result 0 and passes both checks.
        const int32_t result = answers.empty() ? 0 : answers.back().result;
        if (result == OLVA_RESULT_INVALID_ARGUMENT) {
            return Fail("built", cause::kWrongQuery, m_manifestShown, m_actionAt,
                        "the library refuses the query for " + Quoted(m_actionName) + " with -8 although " +
                            m_manifestShown + " declares it " + Quoted(m_actionType) +
                            ", because its handle was made before this manifest was loaded (an action looked up "
                            "before its manifest keeps type \"<unset>\"): load the manifest with "
                            "OLVA_XrActionManifestPath before looking actions up");
        }
        // A shut-down input system ends the step as "not examined" instead of a failure.
        if (result == OLVA_RESULT_UNSUPPORTED) {
            return Hold("built", "", "", "not examined: the library's input system has shut down (process exit)");
        }
    }
    bool anyKnown = false;
    for (const RecognisedSource& source : m_recognised) {
        const std::optional<bool>& has = m_input->hands[source.hand].libraryHasSources;
        // The step holds on the first recognised source whose hand is known to have sources.
        if (has && *has) {
            return Hold("built", "", "",
                        std::string("the library answers the query with the sources of the ") +
                            kHandNames[source.hand] + " hand");
        }
        anyKnown = anyKnown || has.has_value();
    }
    // If no hand's answer could be read, the step holds without a verdict; it fails only when some
    // answer was read and every known answer is false.
    if (!anyKnown) {
        return Hold("built", "", "", "not examined: the library's answer could not be read");
    }
    return Fail("built", cause::kSetsBuiltBeforeLoad, m_manifestShown, "",
                m_file->path + " gives " + Quoted(m_actionName) +
                    " a recognised source, yet the library answers as for an action with no sources, because "
                    "OLVA_UpdateXrActionState ran before " + m_manifestShown + " was loaded and action sets are built once, at "
                    "the first update: call OLVA_XrActionManifestPath before the first OLVA_UpdateXrActionState");
}

bool Chain::Input()
{
    if (m_input == nullptr) {
        return true;
    }
    // The frame count is the longest frame list among the hands of the recognised sources.
    std::size_t frameCount = 0;
    for (const RecognisedSource& source : m_recognised) {
        frameCount = std::max(frameCount, m_input->hands[source.hand].frames.size());
    }
    if (frameCount == 0) {
        return Hold("input", "", "", "not examined: no frame was recorded");
    }
    // Replay frame numbers start at firstFrame. Example: firstFrame 100 with 5 frames gives "in
    // frames 100-104".
    const std::string when = m_input->live ? "in this frame" :
                             frameCount == 1 ?
                                             "in frame " + std::to_string(m_input->firstFrame) :
                                             "in frames " + std::to_string(m_input->firstFrame) + "-" +
                                                 std::to_string(m_input->firstFrame + static_cast<int64_t>(frameCount) - 1);
    std::vector<int64_t> onFrames;
    for (std::size_t i = 0; i < frameCount; ++i) {
        // A frame is on if any recognised source is on in its own hand's frame; a hand with fewer
        // frames simply counts as off for the later indexes.
        const bool on = std::any_of(m_recognised.begin(), m_recognised.end(), [&](const RecognisedSource& source) {
            const std::vector<HandFrame>& frames = m_input->hands[source.hand].frames;
            return i < frames.size() && SourceOn(source, frames[i]);
        });
        if (on) {
            // Frames are stored as absolute numbers, so FramesWords shows the same numbering as
            // the when text.
            onFrames.push_back(m_input->firstFrame + static_cast<int64_t>(i));
        }
    }
    if (onFrames.empty()) {
        // The extra detail looks only at the hand of the first recognised source.
        const RecognisedSource& first = m_recognised.front();
        const std::vector<HandFrame>& frames = m_input->hands[first.hand].frames;
        const bool everConnected =
            std::any_of(frames.begin(), frames.end(), [](const HandFrame& frame) { return frame.connected; });
        uint64_t clicked = 0;
        for (const HandFrame& frame : frames) {
            // The click masks of all frames are ORed together, so any button clicked at any time
            // shows up.
            clicked |= frame.click;
        }
        std::string meanwhile;
        if (!everConnected) {
            meanwhile = std::string(" (the ") + kHandNames[first.hand] + " controller was never connected)";
        } else if (clicked != 0) {
            meanwhile = std::string(" (the ") + kHandNames[first.hand] + " hand's click mask had bit" +
                        (clicked & (clicked - 1) ? "s " : " ") + BitList(clicked, first.kind) + " on)";
        }
        std::string sources;
        for (const RecognisedSource& source : m_recognised) {
            sources += (sources.empty() ? "" : ", ") + source.path + " " + source.inputKey;
        }
        return Fail("input", cause::kInputNeverOn, m_file->path, first.location,
                    when + " none of the sources of " + Quoted(m_actionName) + " in " + m_file->path + " was on (" + sources + ")" +
                        meanwhile + ": press that input, or bind the input that is pressed");
    }
    return Hold("input", "", "", when + " the bound inputs were on" +
                                     (m_input->live ? "" : " in " + FramesWords(onFrames)) + "; " + AnswerWords());
}

// What the library's own answers said, for the hands asked.
std::string Chain::AnswerWords() const
{
    std::vector<int64_t> on;
    std::vector<int64_t> presses;
    std::vector<int64_t> releases;
    bool answered = false;
    for (std::size_t hand : AskedHands()) {
        const std::vector<HandAnswer>& answers = m_input->hands[hand].answers;
        answered = answered || !answers.empty();
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const HandAnswer& a = answers[i];
            // Answers are indexed like frames, so answer i belongs to frame firstFrame + i.
            const int64_t frame = m_input->firstFrame + static_cast<int64_t>(i);
            // A digital answer is on by its state; an analog answer is on when either axis is
            // nonzero.
            const bool isOn = m_query == Query::Digital ? a.state : (a.value.x != 0.0f || a.value.y != 0.0f);
            if (isOn) {
                on.push_back(frame);
            }
            // A changed answer counts as a press when its new state is on and as a release
            // otherwise; analog answers record neither.
            if (m_query == Query::Digital && a.changed) {
                (a.state ? presses : releases).push_back(frame);
            }
        }
    }
    if (!answered) {
        return "the library's answers were not recorded";
    }
    // With both hands asked, the same frame can be added twice and out of order, so each list is
    // sorted and de-duplicated before FrameRanges reads it.
    for (auto* list : {&on, &presses, &releases}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    const std::string what = m_query == Query::Digital ? "on" : "nonzero";
    // Live answers give only a summary word, with no frame numbers.
    if (m_input->live) {
        return "the library answers " + std::string(on.empty() ? "off" : what) +
               (presses.empty() ? "" : ", pressed") + (releases.empty() ? "" : ", released");
    }
    std::string text = "the library answered " + what + " in " + FramesWords(on);
    if (m_query == Query::Digital) {
        text += ", pressed in " + FramesWords(presses) + ", released in " + FramesWords(releases);
    }
    return text;
}

}  // namespace detail

}  // namespace olva::check
