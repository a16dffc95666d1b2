// The page building blocks on their own: escaping, wrapping, where an input
// lands on the controller drawing, spans, marks, traces and verdict badges of
// the timeline, and pages made from hostile names.
#include "html_bindings.h"
#include "html_controller.h"
#include "html_page.h"
#include "html_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace olva::check::html;

// Each case pairs raw input with the expected output: the five markup characters become entities,
// the NUL, bell and DEL control bytes each become the same three-byte sequence, and a valid
// two-byte character passes through untouched. The NUL case needs the explicit length 8, because
// building a std::string from the bare literal would stop at the NUL.
TEST(HtmlText, EscapesMarkupAndControlCharacters)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"fire", "fire"},
        {"<script>", "&lt;script&gt;"},
        {"a&b", "a&amp;b"},
        {"say \"hi\" 'there'", "say &quot;hi&quot; &#39;there&#39;"},
        {std::string("nul\0byte", 8), "nul\xEF\xBF\xBD" "byte"},
        {"bell\x07 del\x7F", "bell\xEF\xBF\xBD del\xEF\xBF\xBD"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Escape(c.in), c.out) << c.in;
    }
}

// Traced cases: "one two three" at width 7 keeps "one two" together because it is exactly 7
// columns; "abcdefghij" at width 4 is cut into 4, 4 and 2 letters; in "ab abcdefgh" the long word
// starts its own line instead of filling the space after "ab", and is then cut. Empty input gives
// one empty line, not zero lines.
TEST(HtmlText, WrapsAtSpacesCutsLongWordsAndKeepsUtf8Whole)
{
    EXPECT_EQ(Wrap("", 10), std::vector<std::string>{""});
    EXPECT_EQ(Wrap("one two three", 7), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(Wrap("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(Wrap("ab abcdefgh", 4), (std::vector<std::string>{"ab", "abcd", "efgh"}));
    // Two-byte characters count once and are never split.
    const std::vector<std::string> lines = Wrap("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2);
    // Five two-byte characters at width 2 must come out as two, two and one characters, so three
    // lines.
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_LE(Columns(line), 2u);
        // A byte whose top two bits are 10 is a UTF-8 continuation byte, so masking with 0xC0 and
        // comparing against 0x80 checks that no line begins partway through a character.
        EXPECT_NE(static_cast<unsigned char>(line.front()) & 0xC0, 0x80u) << "starts inside a character";
    }
    for (const std::string& line : Wrap("a few words of a long finding message, wrapped", 12)) {
        EXPECT_LE(Columns(line), 12u) << line;
    }
}

// -0.01 at one decimal rounds to a negative zero, and both it and -0.0 must print without a sign.
// Infinity also prints as "0". Each expected string uses a dot as the decimal point, whatever the
// locale.
TEST(HtmlText, NumbersIgnoreLocaleAndNeverPrintNegativeZero)
{
    EXPECT_EQ(Number(1.25, 1), "1.2");
    EXPECT_EQ(Number(-0.01, 1), "0.0");
    EXPECT_EQ(Number(-0.0, 0), "0");
    EXPECT_EQ(Number(12.0, 0), "12");
    EXPECT_EQ(Number(std::numeric_limits<double>::infinity(), 1), "0");
}

// ElementFor maps a component path and its "how" to an element, and ElementId names that element
// for the given hand. Joystick and trackpad both land on the stick, and a direction selects one of
// its sides. A and B exist only on the right controller and X and Y only on the left, so /input/a
// on the left hand falls to "other". Unknown or empty paths also fall to "other".
TEST(ControllerDrawing, EachInputLandsOnItsElement)
{
    const struct {
        const char* component;
        const char* how;
        bool right;
        const char* element;
    } cases[] = {
        {"/input/trigger", "click", true, "trigger"},
        {"/INPUT/Trigger", "pull", false, "trigger"},  // the rules ignore case
        {"/input/grip", "click", true, "grip"},
        {"/input/joystick", "position", false, "stick"},
        {"/input/trackpad", "click", true, "stick"},
        {"/input/joystick", "north", true, "stick-north"},
        {"/input/trackpad", "WEST", false, "stick-west"},
        {"/input/a", "click", true, "button-a"},
        {"/input/b", "touch", true, "button-b"},
        {"/input/x", "click", false, "button-x"},
        {"/input/y", "click", false, "button-y"},
        {"/input/a", "click", false, "other"},  // no A button on the left controller
        {"/input/menu", "click", false, "menu"},
        {"/input/system", "click", true, "system"},
        {"/input/application_menu", "click", true, "other"},
        {"", "click", true, "other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElementId(ElementFor(c.component, c.how, c.right), c.right), c.element)
            << c.component << " " << c.how << (c.right ? " right" : " left");
    }
}

// For both controller kinds and both hands, every element's place must lie inside the drawing,
// with the edges included. Starting j at i + 1 compares each pair of elements once. Only exact
// coincidence of coordinates counts as sharing a place.
TEST(ControllerDrawing, InputsSitInsideTheDrawingAndApart)
{
    for (const ControllerKind kind : {ControllerKind::Touch, ControllerKind::Joystick}) {
        for (const bool right : {false, true}) {
            for (int i = 0; i < kElementCount; ++i) {
                const ElementPlace a = PlaceOf(static_cast<Element>(i), kind, right);
                EXPECT_GE(a.x, 0);
                EXPECT_LE(a.x, kDrawingWidth);
                EXPECT_GE(a.y, 0);
                EXPECT_LE(a.y, kDrawingHeight);
                for (int j = i + 1; j < kElementCount; ++j) {
                    const ElementPlace b = PlaceOf(static_cast<Element>(j), kind, right);
                    EXPECT_FALSE(a.x == b.x && a.y == b.y) << i << " and " << j << " share a place";
                }
            }
        }
    }
}

// A page whose every name comes from a hostile file.
BindingsPage HostileBindingsPage()
{
    // One string holds a closing text tag, a script tag, both kinds of quote and an ampersand. It
    // is put into every name the page shows: action, binding file, location, manifest, unbound
    // actions and every field of each finding.
    const std::string evil = "</text><script>alert(1)</script>\"'&";
    PageBinding binding;
    binding.action = evil;
    binding.actionType = "boolean";
    // The path and component try to end an attribute with a double quote and open an img tag.
    binding.path = "/user/hand/right/input/trigger\"><img src=http://x/>";
    binding.component = "/input/trigger\"><img src=http://x/>";
    binding.how = "click";
    binding.effect = "digital";
    binding.location = "bindings[\"" + evil + "\"]";
    binding.findings.push_back({"warning", "undeclared-action", evil + ".json", "at <here>", evil});
    PageSetup setup;
    setup.name = setup.spec = "right=touch";
    setup.selected = true;
    setup.bindingFile = evil;
    // Only the right hand, hands[1], is a Touch controller carrying the hostile binding; the left
    // hand stays empty.
    setup.hands[0].right = false;
    setup.hands[1].right = true;
    setup.hands[1].kind = ControllerKind::Touch;
    setup.hands[1].bindings.push_back(binding);
    setup.unboundActions.push_back(evil);
    setup.findings.push_back({"error", "invalid-json", evil, evil, evil});
    BindingsPage page;
    page.manifest = evil;
    page.setups.push_back(setup);
    page.findings.push_back({"warning", "x", evil, evil, evil});
    return page;
}

SessionPage HostileSessionPage()
{
    SessionPage page;
    page.title = "<script>alert(1)</script>";
    page.facts = {{"<b>", "</dl><script>"}};
    page.frameCount = 3;
    SessionAction action;
    action.name = "<script>\"'&";
    action.type = "boolean";
    action.boolean = true;
    // state and changed have one entry per frame, matching frameCount 3.
    action.state = {0, 1, 0};
    action.changed = {0, 1, 1};
    action.hand = "right\"><script>";
    action.judged = true;
    action.verdict = "<script>";
    action.verdictMessage = "</title><script>alert(1)</script>";
    page.actions.push_back(action);
    return page;
}

// Both page kinds get the same checks: no opening script or img tag may survive anywhere in the
// output.
TEST(HostileNames, NeverBecomeMarkup)
{
    for (const std::string& html : {RenderBindingsPage(HostileBindingsPage()), RenderSessionPage(HostileSessionPage())}) {
        EXPECT_EQ(html.find("<script"), std::string::npos);
        EXPECT_EQ(html.find("<img"), std::string::npos);
        // Every attribute value is closed by its own quote: no raw quote
        // inside one.
        EXPECT_TRUE(std::regex_search(html, std::regex("data-action=\"&lt;")));
        // Matches any data- attribute whose quoted value, up to the next double quote, contains a
        // raw '<'. That happens if a name reached an attribute without escaping.
        EXPECT_FALSE(std::regex_search(html, std::regex("data-[a-z-]+=\"[^\"]*<")));
    }
    // The exact escaped form in data-action: each special character is replaced the same way as in
    // the Escape cases.
    EXPECT_NE(RenderBindingsPage(HostileBindingsPage())
                  .find("data-action=\"&lt;/text&gt;&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;\""),
              std::string::npos);
    // The fact value is written, escaped, inside its own dd element.
    EXPECT_NE(RenderSessionPage(HostileSessionPage()).find("<dd>&lt;/dl&gt;&lt;script&gt;</dd>"), std::string::npos);
}

// With firstFrame 10, lane levels {0,2,2,1,0,2} cover frames 10 to 15. Level 2 at frames 11 to 12
// and at frame 15 gives the two "clicked" spans, and level 1 at frame 13 the "touched" one, so
// there are three spans. For fire, a changed frame with state 1 is a press (11 and 15), and a
// changed frame with state 0 is a release (13).
TEST(SessionTimeline, SpansFollowRunsAndMarksFollowEdges)
{
    SessionPage page;
    page.firstFrame = 10;
    page.frameCount = 6;
    SessionHand hand;
    hand.right = true;
    hand.kind = "joystick controller";
    hand.lanes.push_back({"trigger", "trigger", {0, 2, 2, 1, 0, 2}});
    page.hands.push_back(hand);
    SessionAction fire;
    fire.name = "fire";
    fire.type = "boolean";
    fire.boolean = true;
    fire.state = {0, 1, 1, 0, 0, 1};
    fire.changed = {0, 1, 0, 1, 0, 1};
    page.actions.push_back(fire);
    const std::string html = RenderSessionPage(page);

    // Counts the non-overlapping matches of the pattern in the whole page.
    const auto count = [&](const std::string& pattern) {
        const std::regex re(pattern);
        return std::distance(std::sregex_iterator(html.begin(), html.end(), re), std::sregex_iterator());
    };
    // Frame numbers start at the first frame.
    EXPECT_EQ(count("class=\"span button clicked\" data-from=\"11\" data-to=\"12\""), 1);
    EXPECT_EQ(count("class=\"span button touched\" data-from=\"13\" data-to=\"13\""), 1);
    EXPECT_EQ(count("class=\"span button clicked\" data-from=\"15\" data-to=\"15\""), 1);
    EXPECT_EQ(count("class=\"span button"), 3);
    EXPECT_EQ(count("class=\"press\" data-frame=\"(11|15)\""), 2);
    EXPECT_EQ(count("class=\"release\" data-frame=\"13\""), 1);
    EXPECT_EQ(count("data-presses=\"2\" data-releases=\"1\""), 1);
}

// 90 * 3600 is 324000 frames, so the page must not grow one element or point per frame.
TEST(SessionTimeline, AnHourOfFramesStaysSmall)
{
    // An hour at 90 frames a second, a stick sweeping and a button pressed
    // every second.
    constexpr std::size_t kFrames = 90 * 3600;
    SessionPage page;
    page.frameCount = kFrames;
    SessionHand hand;
    hand.right = true;
    SessionLane button{"a", "A", std::vector<uint8_t>(kFrames)};
    SessionPanel stick{"stick", "stick", -1, 1, {{"stick-x", "x", std::vector<float>(kFrames)}}};
    for (std::size_t i = 0; i < kFrames; ++i) {
        // Frames 0 to 44 are clicked and 45 to 89 are off, so the lane has one press every 90
        // frames.
        button.levels[i] = (i / 45) % 2 == 0 ? kLaneClicked : kLaneOff;
        // The stick ramps over 180 frames: frame 0 gives -1, frame 90 gives 0 and frame 179 about
        // 0.989, then it drops back to -1.
        stick.traces[0].values[i] = static_cast<float>((i % 180) / 90.0 - 1.0);
    }
    hand.lanes.push_back(button);
    hand.panels.push_back(stick);
    page.hands.push_back(hand);
    const std::string html = RenderSessionPage(page);
    // One rectangle per press, and a trace of two points per pixel column.
    const std::size_t points = static_cast<std::size_t>(
        std::count(html.begin() + static_cast<std::ptrdiff_t>(html.find("data-trace=\"stick-x\"")), html.end(), ','));
    EXPECT_LE(points, 2 * 1010u + 10);
    // The whole page has to stay under 16 MiB.
    EXPECT_LT(html.size(), 16u * 1024 * 1024);
}

// The points of the polyline that draws a trace, as (x, y) pairs.
std::vector<std::pair<double, double>> TracePolyline(const std::string& html, const std::string& trace)
{
    // [^>]* keeps the match inside the trace's own tag, so the points read belong to that trace.
    // With no match, the result is an empty vector.
    std::smatch match;
    const std::regex re("data-trace=\"" + trace + "\"[^>]*points=\"([^\"]*)\"");
    std::vector<std::pair<double, double>> points;
    if (!std::regex_search(html, match, re)) {
        return points;
    }
    std::istringstream in(match[1].str());
    double x = 0;
    double y = 0;
    char comma = 0;
    // comma absorbs the separator inside each pair, and >> skips the whitespace between pairs.
    // Reading stops at the first pair that does not parse.
    while (in >> x >> comma >> y) {
        points.emplace_back(x, y);
    }
    return points;
}

// A value holds across its frame and the trace jumps at the next frame's
// start: horizontal, vertical, horizontal; never a slope between frames.
TEST(SessionTimeline, AnalogTracesStepFromFrameToFrame)
{
    // Two frames with values 0 then 1, drawn once as a hand panel ("trigger") and once as a
    // vector2 action's values ("x"). Each trace must have four points: the start and end of each
    // of the two frames.
    SessionPage page;
    page.frameCount = 2;
    SessionHand hand;
    hand.right = true;
    hand.panels.push_back({"trigger-grip", "trigger, grip", 0, 1, {{"trigger", "trigger", {0.0f, 1.0f}}}});
    page.hands.push_back(hand);
    SessionAction move;
    move.name = "move";
    move.type = "vector2";
    move.hand = "left";
    move.values = {"move-left", "", -1, 1, {{"x", "x", {0.0f, 1.0f}}}};
    page.actions.push_back(move);
    const std::string html = RenderSessionPage(page);

    for (const char* trace : {"trigger", "x"}) {
        const auto points = TracePolyline(html, trace);
        ASSERT_EQ(points.size(), 4u) << trace << "\n" << html;
        EXPECT_EQ(points[0].second, points[1].second) << trace << ": frame 0 is held";
        EXPECT_LT(points[0].first, points[1].first) << trace;
        EXPECT_EQ(points[1].first, points[2].first) << trace << ": the jump is vertical";
        // SVG y grows downward, so the frame with value 1 has the smaller y.
        EXPECT_GT(points[1].second, points[2].second) << trace << ": 1 is drawn above 0";
        EXPECT_EQ(points[2].second, points[3].second) << trace << ": frame 1 is held";
        EXPECT_LT(points[2].first, points[3].first) << trace;
    }
}

// Every case is run for both a boolean and a single action. The result depends only on judged: an
// unjudged action shows no badge even if it still carries a verdict and message.
TEST(SessionTimeline, VerdictBadgesShowOnlyWhenJudged)
{
    const struct {
        const char* what;
        bool judged;
        const char* verdict;
        const char* message;
        const char* badge;  // expected fragment, or empty for no badge at all
    } cases[] = {
        {"not judged", false, "", "", ""},
        {"not judged, a verdict left over", false, "input-never-on", "ignored", ""},
        {"judged, fires", true, "", "",
         "<g class=\"verdict fires\" data-verdict=\"fires\"><title>the action fires</title>"},
        {"judged, a finding", true, "input-never-on", "The bound input is never on in this session.",
         "<g class=\"verdict finding\" data-verdict=\"input-never-on\"><title>The bound input is never on in this "
         "session.</title>"},
    };
    for (const auto& c : cases) {
        for (const bool boolean : {true, false}) {
            SessionPage page;
            page.frameCount = 2;
            SessionAction action;
            action.name = "fire";
            action.type = boolean ? "boolean" : "single";
            action.boolean = boolean;
            action.hand = "right";
            action.state = {0, 1};
            action.changed = {0, 1};
            action.values = {"fire-right", "", 0, 1, {{"x", "x", {0.0f, 1.0f}}}};
            action.judged = c.judged;
            action.verdict = c.verdict;
            action.verdictMessage = c.message;
            page.actions.push_back(action);
            const std::string html = RenderSessionPage(page);
            // An empty badge string means the page must contain no data-verdict attribute at all.
            if (*c.badge == '\0') {
                EXPECT_EQ(html.find("data-verdict"), std::string::npos) << c.what;
                continue;
            }
            const std::size_t at = html.find(c.badge);
            ASSERT_NE(at, std::string::npos) << c.what << "\n" << html;
            // The code is the badge's text, inside the action's lane.
            const std::string code = *c.verdict == '\0' ? "fires" : c.verdict;
            // The search starts at the badge, so the text found belongs to this badge.
            EXPECT_NE(html.find("class=\"badge-text\">" + code + "</text>", at), std::string::npos) << c.what;
            // rfind from the badge finds the last lane opening before it, proving the badge sits
            // after the fire lane's opening.
            EXPECT_LT(html.rfind("data-action=\"fire\"", at), at) << c.what;
        }
    }
}

TEST(SessionTimeline, ActionLanesCarryTheirHandAndCollapseWhenNeverActive)
{
    SessionPage page;
    page.frameCount = 3;
    SessionAction right;
    right.name = "fire";
    right.type = "boolean";
    right.boolean = true;
    right.hand = "right";
    right.state = {0, 1, 0};
    right.changed = {0, 1, 1};
    SessionAction left = right;
    left.hand = "left";
    left.collapsed = true;
    left.note = "never active in any frame: no source in this hand";
    page.actions = {right, left};
    const std::string html = RenderSessionPage(page);

    // The attributes are matched as one exact string, so their order on the lane's element is part
    // of what is tested.
    EXPECT_NE(html.find("data-action=\"fire\" data-type=\"boolean\" data-kind=\"boolean\" data-hand=\"right\" "
                        "data-presses=\"1\" data-releases=\"1\""),
              std::string::npos)
        << html;
    // The collapsed hand keeps its line, its label and why, but no marks.
    const std::size_t collapsed = html.find("data-hand=\"left\" data-collapsed=\"true\"");
    ASSERT_NE(collapsed, std::string::npos) << html;
    // The collapsed lane runs from its marker to the next closing g tag.
    const std::string line = html.substr(collapsed, html.find("</g>", collapsed) - collapsed);
    // The label joins the action name and "left hand".
    EXPECT_NE(line.find("fire \xE2\x80\x94 left hand"), std::string::npos) << line;
    EXPECT_NE(line.find("no source in this hand"), std::string::npos) << line;
    // The left lane was copied from the right one, including its press at frame 1, yet collapsing
    // it must drop every press mark.
    EXPECT_EQ(line.find("class=\"press\""), std::string::npos) << line;
}

}  // namespace
