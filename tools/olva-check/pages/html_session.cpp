/*
 * Draws a recorded session as one HTML page: a header of facts and the frame range, a colour
 * legend, one card per hand, and an Actions card. A hand card stacks button and connection lanes
 * (runs of levels drawn as spans) above panels of value traces. The Actions card shows each action
 * as a collapsed note, a boolean lane with press and release marks, or an analog panel, each with
 * a verdict badge. One FrameScale, built once from the first frame and frame count, places every
 * frame horizontally, so all sections line up. Each SVG stacks its rows with a running y, then
 * opens at the height reached and draws the axis before the rows so the grid lies behind them.
 */
#include "html_session.h"

#include "html_page.h"

#include <algorithm>
#include <cmath>

namespace olva::check::html {

namespace {

constexpr double kGutter = 220;       // lane and panel labels
constexpr double kPlotWidth = 800;
constexpr double kBadgeColumn = 180;  // the actions' verdicts, right of the plot
// 220 + 800 + 180 + 20 = 1220 units. The badges end at 1200, which leaves a 20-unit margin on the
// right.
constexpr double kWidth = kGutter + kPlotWidth + kBadgeColumn + 20;
constexpr double kLaneHeight = 16;
// Six units more than a lane's height, which leaves a gap between stacked lanes.
constexpr double kLaneStep = 22;
constexpr double kPanelHeight = 84;
constexpr double kPanelGap = 16;
constexpr double kAxisHeight = 26;
// Traces take these colours in order and wrap round after the fourth.
constexpr const char* kTraceColours[] = {"#2563eb", "#dc2626", "#059669", "#d97706"};

std::string Attribute(const char* name, std::string_view value)
{
    // The leading space lets the result be appended straight after a tag name or another
    // attribute. The value is escaped for a quoted attribute.
    return std::string(" ") + name + "=\"" + Escape(value) + "\"";
}

// Horizontal placement of frames.
struct FrameScale {
    int64_t first = 0;
    std::size_t count = 1;
    // Each frame gets an equal share of the 800-unit plot. For example, 400 frames give 2 units
    // each, and frame index 10 starts at 220 + 20 = 240. A count of zero is treated as one.
    double step() const { return kPlotWidth / static_cast<double>(std::max<std::size_t>(count, 1)); }
    // The left edge of the frame. x(count) is the right edge of the plot, which lets a run's end
    // index serve as its right edge.
    double x(std::size_t frame) const { return kGutter + static_cast<double>(frame) * step(); }
    double centre(std::size_t frame) const { return x(frame) + step() / 2; }
    // Labels use the session's own frame numbers (first + index), not the index from zero.
    std::string number(std::size_t frame) const { return std::to_string(first + static_cast<int64_t>(frame)); }
};

// Runs of equal, non-zero level: [begin, end) with the level.
struct Run {
    std::size_t begin;
    std::size_t end;
    uint8_t level;
};

std::vector<Run> Runs(const std::vector<uint8_t>& levels, std::size_t count)
{
    std::vector<Run> runs;
    // Walks at most min(count, levels.size()) entries, grouping neighbours equal to the first of
    // the group. Runs at kLaneOff are dropped. For example, off, off, clicked, clicked, touched
    // gives [2,4) clicked and [4,5) touched.
    for (std::size_t i = 0; i < count && i < levels.size();) {
        std::size_t j = i + 1;
        while (j < count && j < levels.size() && levels[j] == levels[i]) {
            ++j;
        }
        if (levels[i] != kLaneOff) {
            runs.push_back({i, j, levels[i]});
        }
        i = j;
    }
    return runs;
}

std::string LaneLabel(double y, const std::string& text)
{
    std::string shown = text;
    // (220 - 16) / (12 × 0.6) = 28.3, so 28 characters of 12-pixel monospace fit left of the plot.
    const std::size_t room = static_cast<std::size_t>((kGutter - 16) / (12 * kMonoAdvance));
    if (Columns(shown) > room) {
        // Wrap is used only for its first line, cut at a space where it can, to 27 columns. The
        // ellipsis brings it to at most 28.
        shown = Wrap(shown, room - 1).front() + "\xE2\x80\xA6";  // an ellipsis
    }
    return "<text x=\"" + Number(kGutter - 10) + "\" y=\"" + Number(y + kLaneHeight - 4) +
           "\" class=\"lane-label\">" + Escape(shown) + "</text>";
}

std::string SpanRects(const std::vector<uint8_t>& levels, const FrameScale& scale, double y, const char* cls)
{
    std::string svg;
    for (const Run& run : Runs(levels, scale.count)) {
        // Any level that is not kLaneClicked, and not off, is drawn as touched.
        const char* level = run.level == kLaneClicked ? "clicked" : "touched";
        svg += "<rect x=\"" + Number(scale.x(run.begin), 2) + "\" y=\"" + Number(y) + "\" width=\"" +
               Number(scale.x(run.end) - scale.x(run.begin), 2) + "\" height=\"" + Number(kLaneHeight) +
               "\" class=\"span " + cls + " " + level + "\" data-from=\"" + scale.number(run.begin) +
               "\" data-to=\"" + scale.number(run.end - 1) + "\" data-level=\"" + level + "\"><title>" + level +
               " frames " + scale.number(run.begin) + " to " + scale.number(run.end - 1) + "</title></rect>";
    }
    return svg;
}

std::string Lane(const SessionLane& lane, const FrameScale& scale, double y, const char* cls)
{
    std::string svg = "<g class=\"lane\"" + Attribute("data-lane", lane.id) + ">";
    svg += LaneLabel(y, lane.label);
    // The background goes first so the spans painted after it sit on top.
    svg += "<rect x=\"" + Number(kGutter) + "\" y=\"" + Number(y) + "\" width=\"" + Number(kPlotWidth) +
           "\" height=\"" + Number(kLaneHeight) + "\" class=\"lane-bg\"/>";
    svg += SpanRects(lane.levels, scale, y, cls);
    return svg + "</g>";
}

// The points of a trace, stepped: each frame's value is held across its
// column and the trace jumps at the next frame's start, as the library's
// answers do. Long sessions keep each pixel column's lowest and highest
// value, so no spike is lost.
std::string TracePoints(const std::vector<float>& values, const FrameScale& scale, const SessionPanel& panel,
                        double top)
{
    // Equal ends fall back to a range of 1 so the mapping never divides by zero. A value of max
    // maps to the panel's top and min to its bottom (top + 84).
    const double range = panel.max > panel.min ? panel.max - panel.min : 1.0;
    const auto y = [&](double v) {
        if (!std::isfinite(v)) {
            v = 0;
        }
        // Values outside the panel's range are pinned to its edge, and non-finite ones are first
        // set to 0.
        v = std::clamp(v, static_cast<double>(panel.min), static_cast<double>(panel.max));
        return top + (panel.max - v) / range * kPanelHeight;
    };
    const std::size_t count = std::min(values.size(), scale.count);
    std::string points;
    const std::size_t columns = static_cast<std::size_t>(kPlotWidth);
    // Up to 1600 frames (two per pixel column), every frame is drawn as a level segment from its
    // left edge to its right edge. Consecutive frames share an x at their boundary, which yields
    // the vertical jump.
    if (count <= 2 * columns) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string level = Number(y(values[i]), 2);
            points += Number(scale.x(i), 2) + "," + level + " " + Number(scale.x(i + 1), 2) + "," + level + " ";
        }
        return points;
    }
    for (std::size_t c = 0; c < columns; ++c) {
        // Column c covers frames [c·count/800, (c+1)·count/800), and never fewer than one frame.
        // For example, 4000 frames give frames 5c to 5c+4. The high point then the low point are
        // drawn at the column's centre.
        const std::size_t begin = c * count / columns;
        const std::size_t end = std::max(begin + 1, (c + 1) * count / columns);
        const auto [low, high] = std::minmax_element(values.begin() + static_cast<std::ptrdiff_t>(begin),
                                                     values.begin() + static_cast<std::ptrdiff_t>(end));
        const double x = kGutter + c + 0.5;
        points += Number(x, 1) + "," + Number(y(*high), 2) + " " + Number(x, 1) + "," + Number(y(*low), 2) + " ";
    }
    return points;
}

std::string Panel(const SessionPanel& panel, const FrameScale& scale, double top)
{
    std::string svg = "<g class=\"panel\"" + Attribute("data-panel", panel.id) + ">";
    svg += "<rect x=\"" + Number(kGutter) + "\" y=\"" + Number(top) + "\" width=\"" + Number(kPlotWidth) +
           "\" height=\"" + Number(kPanelHeight) + "\" class=\"panel-bg\"/>";
    // The zero line, when zero is inside the range, and the range's ends.
    if (panel.min < 0 && panel.max > 0) {
        // max / (max - min) is the share of the height above zero. With min -1 and max 1, the zero
        // line lies at top + 42.
        const double zero = top + panel.max / (panel.max - panel.min) * kPanelHeight;
        svg += "<line x1=\"" + Number(kGutter) + "\" x2=\"" + Number(kGutter + kPlotWidth) + "\" y1=\"" +
               Number(zero) + "\" y2=\"" + Number(zero) + "\" class=\"zero\"/>";
        svg += "<text x=\"" + Number(kGutter - 4) + "\" y=\"" + Number(zero + 4) + "\" class=\"tick\">0</text>";
    }
    // The range ends are printed without decimals, the max just under the panel's top and the min
    // at its bottom edge.
    svg += "<text x=\"" + Number(kGutter - 4) + "\" y=\"" + Number(top + 9) + "\" class=\"tick\">" +
           Number(panel.max, 0) + "</text>";
    svg += "<text x=\"" + Number(kGutter - 4) + "\" y=\"" + Number(top + kPanelHeight) + "\" class=\"tick\">" +
           Number(panel.min, 0) + "</text>";
    svg += "<text x=\"8\" y=\"" + Number(top + 14) + "\" class=\"panel-label\">" + Escape(panel.label) + "</text>";
    for (std::size_t t = 0; t < panel.traces.size(); ++t) {
        const SessionTrace& trace = panel.traces[t];
        const char* colour = kTraceColours[t % (sizeof kTraceColours / sizeof *kTraceColours)];
        // Its legend entry under the panel's label.
        const double legendY = top + 32 + static_cast<double>(t) * 16;
        svg += "<line x1=\"10\" x2=\"30\" y1=\"" + Number(legendY - 4) + "\" y2=\"" + Number(legendY - 4) +
               "\" stroke=\"" + colour + "\" stroke-width=\"3\"/>";
        svg += "<text x=\"36\" y=\"" + Number(legendY) + "\" class=\"legend-label\">" + Escape(trace.label) + "</text>";
        svg += "<polyline" + Attribute("data-trace", trace.id) + " fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"2\" stroke-linejoin=\"miter\" points=\"" + TracePoints(trace.values, scale, panel, top) +
               "\"/>";
    }
    return svg + "</g>";
}

// Frame numbers under the plot, at a round step that leaves room to read
// them, with faint lines up through the section.
std::string Axis(const FrameScale& scale, double top, double bottom)
{
    int64_t step = 1;
    // Takes the first step that leaves at most 16 labels. For 400 frames: 1, 2, 5, 10 and 20 leave
    // 400, 200, 80, 40 and 20, so 50 is chosen, with 8 labels. Counts beyond 16 million keep the
    // last step.
    for (const int64_t candidate : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000,
                                    100000, 200000, 500000, 1000000}) {
        step = candidate;
        if (static_cast<double>(scale.count) / static_cast<double>(candidate) <= 16) {
            break;
        }
    }
    std::string svg = "<g class=\"axis\">";
    svg += "<line x1=\"" + Number(kGutter) + "\" x2=\"" + Number(kGutter + kPlotWidth) + "\" y1=\"" + Number(bottom) +
           "\" y2=\"" + Number(bottom) + "\" class=\"axis-line\"/>";
    for (std::size_t i = 0; i < scale.count; ++i) {
        const int64_t frame = scale.first + static_cast<int64_t>(i);
        // Labels go on frame numbers divisible by the step, not on indexes. They fall on round
        // numbers even when the first frame is not round.
        if (frame % step != 0) {
            continue;
        }
        const double x = scale.centre(i);
        svg += "<line x1=\"" + Number(x, 2) + "\" x2=\"" + Number(x, 2) + "\" y1=\"" + Number(top) + "\" y2=\"" +
               Number(bottom + 4) + "\" class=\"grid\"/>";
        svg += "<text x=\"" + Number(x, 2) + "\" y=\"" + Number(bottom + 17) + "\" class=\"frame-number\" data-frame=\"" +
               std::to_string(frame) + "\">" + std::to_string(frame) + "</text>";
    }
    svg += "<text x=\"" + Number(kGutter - 10) + "\" y=\"" + Number(bottom + 17) + "\" class=\"lane-label\">frame</text>";
    return svg + "</g>";
}

std::string SvgOpen(double height, const std::string& attributes)
{
    // Width and height equal the viewBox, so one drawing unit is one pixel.
    return "<svg width=\"" + Number(kWidth, 0) + "\" height=\"" +
           Number(height, 0) + "\" viewBox=\"0 0 " + Number(kWidth, 0) + " " + Number(height, 0) + "\"" + attributes +
           ">";
}

std::string HandSection(const SessionHand& hand, const FrameScale& scale)
{
    const char* side = hand.right ? "right" : "left";
    std::string html = "<section class=\"hand card\" data-hand=\"" + std::string(side) + "\"" +
                       Attribute("data-kind", hand.kind) + "><h2>" + (hand.right ? "Right hand" : "Left hand") +
                       " <span class=\"kind\">" + Escape(hand.kind) + "</span></h2>";
    // The note is shown even when the hand has nothing to plot.
    if (!hand.note.empty()) {
        html += "<p class=\"note\">" + Escape(hand.note) + "</p>";
    }
    if (hand.lanes.empty() && hand.panels.empty()) {
        return html + "</section>\n";
    }
    // Lanes come first, one kLaneStep each. Each panel then gets half a gap above and below. The
    // lane id "connected" selects the green span class, and every other lane gets the button
    // classes.
    const double top = 6;
    double y = top;
    std::string body;
    for (const SessionLane& lane : hand.lanes) {
        body += Lane(lane, scale, y, lane.id == "connected" ? "connected" : "button");
        y += kLaneStep;
    }
    for (const SessionPanel& panel : hand.panels) {
        y += kPanelGap / 2;
        body += Panel(panel, scale, y);
        y += kPanelHeight + kPanelGap / 2;
    }
    const double bottom = y + 4;
    // The extra kAxisHeight holds the frame numbers, set 17 below `bottom`.
    html += SvgOpen(bottom + kAxisHeight, "") + Axis(scale, top, bottom) + body + "</svg>";
    return html + "</section>\n";
}

std::string Marks(const SessionAction& action, const FrameScale& scale, double y, int& presses, int& releases)
{
    std::string svg;
    // Only frames present in the scale, in the state and in the changed flags are scanned.
    const std::size_t count = std::min({scale.count, action.state.size(), action.changed.size()});
    for (std::size_t i = 0; i < count; ++i) {
        if (action.changed[i] == 0) {
            continue;
        }
        const bool press = action.state[i] != 0;
        (press ? presses : releases) += 1;
        // The mark sits at the left edge of the frame in which the change happened.
        const double x = scale.x(i);
        // A press points down onto the lane from above, a release up from below.
        const std::string d = press ? "M" + Number(x - 5, 2) + " " + Number(y - 8) + " L" + Number(x + 5, 2) + " " +
                                          Number(y - 8) + " L" + Number(x, 2) + " " + Number(y - 1) + " Z" :
                                      "M" + Number(x - 5, 2) + " " + Number(y + kLaneHeight + 8) + " L" +
                                          Number(x + 5, 2) + " " + Number(y + kLaneHeight + 8) + " L" + Number(x, 2) +
                                          " " + Number(y + kLaneHeight + 1) + " Z";
        svg += "<path d=\"" + d + "\" class=\"" + (press ? "press" : "release") + "\" data-frame=\"" +
               scale.number(i) + "\"><title>" + (press ? "pressed" : "released") + " at frame " + scale.number(i) +
               "</title></path>";
    }
    return svg;
}

std::string ActionLabel(const SessionAction& action)
{
    return action.hand.empty() ? action.name : action.name + " \xE2\x80\x94 " + action.hand + " hand";  // an em dash
}

// The verdict's badge right of the plot: its code (or "fires"), with its
// sentence as the title.
std::string Badge(const SessionAction& action, double y)
{
    // Actions not judged get no badge at all.
    if (!action.judged) {
        return "";
    }
    // An empty verdict code means the action fires.
    const bool fires = action.verdict.empty();
    std::string code = fires ? "fires" : action.verdict;
    // (180 - 22) / (11 × 0.6) = 23.9, so codes longer than 23 characters are cut to 22 plus an
    // ellipsis.
    const std::size_t room = static_cast<std::size_t>((kBadgeColumn - 22) / (11 * kMonoAdvance));
    if (Columns(code) > room) {
        code = Wrap(code, room - 1).front() + "\xE2\x80\xA6";  // an ellipsis
    }
    // The badge starts 10 units right of the plot (x 1030) and is 170 wide. Its text is centred at
    // 1115.
    const double x = kGutter + kPlotWidth + 10;
    return "<g class=\"verdict " + std::string(fires ? "fires" : "finding") + "\"" +
           Attribute("data-verdict", fires ? "fires" : action.verdict) + "><title>" +
           Escape(action.verdictMessage.empty() && fires ? "the action fires" : action.verdictMessage) +
           "</title><rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(kBadgeColumn - 10) +
           "\" height=\"" + Number(kLaneHeight) + "\" rx=\"8\" class=\"badge\"/><text x=\"" +
           Number(x + (kBadgeColumn - 10) / 2) + "\" y=\"" + Number(y + kLaneHeight - 4) + "\" class=\"badge-text\">" +
           Escape(code) + "</text></g>";
}

// A note inside a lane, at its start, or at its end where spans are rarer.
std::string LaneNote(const std::string& note, double y, bool atEnd = false)
{
    // An empty note yields nothing. The end form is right-aligned 8 units inside the plot's right
    // edge through the "end" class. The style sheet strokes notes in white so they stay readable
    // over spans.
    return note.empty() ? "" :
                          "<text x=\"" + Number(atEnd ? kGutter + kPlotWidth - 8 : kGutter + 8) + "\" y=\"" +
                              Number(y + kLaneHeight - 4) + "\" class=\"lane-note" + (atEnd ? " end" : "") + "\">" +
                              Escape(note) + "</text>";
}

std::string ActionsSection(const std::vector<SessionAction>& actions, const FrameScale& scale)
{
    std::string html = "<section class=\"actions card\"><h2>Actions</h2>";
    const double top = 12;
    double y = top;
    std::string body;
    for (const SessionAction& action : actions) {
        // The group tag is left open on purpose. Each branch below adds its own attributes and the
        // closing '>'.
        std::string group = "<g class=\"action\"" + Attribute("data-action", action.name) +
                            Attribute("data-type", action.type) + " data-kind=\"" +
                            (action.boolean ? "boolean" : "analog") + "\"" +
                            (action.hand.empty() ? "" : Attribute("data-hand", action.hand));
        if (action.collapsed) {
            // One line: the lane's label and why it holds nothing.
            y += 4;
            const std::string note = action.note.empty() ? "never active in any frame" : action.note;
            body += group + " data-collapsed=\"true\" data-presses=\"0\" data-releases=\"0\">" +
                    LaneLabel(y, ActionLabel(action)) + LaneNote(note, y) + Badge(action, y) + "</g>";
            y += kLaneStep;
        } else if (action.boolean) {
            int presses = 0;
            int releases = 0;
            y += 6;
            std::string lane = LaneLabel(y, ActionLabel(action));
            lane += "<rect x=\"" + Number(kGutter) + "\" y=\"" + Number(y) + "\" width=\"" + Number(kPlotWidth) +
                    "\" height=\"" + Number(kLaneHeight) + "\" class=\"lane-bg\"/>";
            // Every non-zero state becomes kLaneClicked, so SpanRects draws the on-frames as runs
            // with the action-on class.
            std::vector<uint8_t> on(action.state.size());
            std::transform(action.state.begin(), action.state.end(), on.begin(),
                           [](uint8_t s) { return s != 0 ? kLaneClicked : kLaneOff; });
            lane += SpanRects(on, scale, y, "action-on");
            lane += Marks(action, scale, y, presses, releases);
            lane += LaneNote(action.note, y, true) + Badge(action, y);
            body += group + " data-presses=\"" + std::to_string(presses) + "\" data-releases=\"" +
                    std::to_string(releases) + "\">" + lane + "</g>";
            // The extra 10, with the 6 added before the lane, keeps the marks (8 above and 8 below
            // the lane) clear of the next row's marks.
            y += kLaneStep + 10;
        } else {
            y += kPanelGap / 2;
            // A copy, so the panel can carry the action's label without changing the action's own
            // values.
            SessionPanel panel = action.values;
            panel.label = ActionLabel(action);
            std::string inner = Panel(panel, scale, y);
            inner += LaneNote(action.note, y) + Badge(action, y);
            body += group + ">" + inner + "</g>";
            y += kPanelHeight + kPanelGap / 2;
        }
    }
    const double bottom = y + 4;
    html += SvgOpen(bottom + kAxisHeight, "") + Axis(scale, top, bottom) + body + "</svg>";
    return html + "</section>\n";
}

constexpr const char* kStyle = R"(
h2 .kind { font-weight: normal; color: #5a6273; font-size: 15px; }
.note { color: #5a6273; margin: 0 0 6px; }
.legend { display: flex; flex-wrap: wrap; gap: 6px 22px; align-items: center; font-size: 13px; }
.legend svg { vertical-align: middle; margin-right: 6px; }
svg text { font-size: 12px; fill: #1f2937; }
svg .lane-label { text-anchor: end; }
svg .panel-label { font-weight: bold; }
svg .legend-label { fill: #374151; }
svg .tick { text-anchor: end; fill: #6b7280; font-size: 10px; }
svg .frame-number { text-anchor: middle; fill: #4b5563; font-size: 11px; }
svg .lane-note { fill: #b45309; paint-order: stroke; stroke: #ffffff; stroke-width: 3px; }
svg .lane-note.end { text-anchor: end; }
svg .lane-bg { fill: #f3f4f6; }
svg .panel-bg { fill: #fafbfc; stroke: #e5e7eb; }
svg .zero { stroke: #9ca3af; stroke-dasharray: 3 3; }
svg .grid { stroke: #e5e7eb; }
svg .axis-line { stroke: #6b7280; }
svg .span.button.touched { fill: #bfdbfe; }
svg .span.button.clicked { fill: #2563eb; }
svg .span.connected { fill: #86efac; }
svg .span.action-on { fill: #8b5cf6; }
svg .press { fill: #16a34a; }
svg .release { fill: #dc2626; }
svg .badge { fill: #fef3c7; stroke: #d97706; }
svg .verdict.fires .badge { fill: #dcfce7; stroke: #16a34a; }
svg .badge-text { text-anchor: middle; font-size: 11px; }
)";

// These colours repeat the span and mark fills in kStyle, so a colour change must be made in both
// places.
std::string Legend()
{
    const auto box = [](const char* fill) {
        return std::string("<svg width=\"22\" height=\"14\"><rect width=\"22\" height=\"14\" fill=\"") + fill +
               "\"/></svg>";
    };
    const auto mark = [](const char* fill, bool down) {
        return std::string("<svg width=\"14\" height=\"14\"><path d=\"") +
               (down ? "M2 3 L12 3 L7 11 Z" : "M2 11 L12 11 L7 3 Z") + "\" fill=\"" + fill + "\"/></svg>";
    };
    return "<div class=\"legend card\"><span>" + box("#bfdbfe") + "touched</span><span>" + box("#2563eb") +
           "clicked</span><span>" + box("#86efac") + "connected</span><span>" + box("#8b5cf6") +
           "boolean action on</span><span>" + mark("#16a34a", true) + "press</span><span>" + mark("#dc2626", false) +
           "release</span><span>Traces: one colour per value, named beside each panel.</span></div>\n";
}

}  // namespace

std::string RenderSessionPage(const SessionPage& page)
{
    // At least one frame, so the scale always has a width to divide. The facts still show the true
    // frame count, and show the range only when there are frames.
    const FrameScale scale{page.firstFrame, std::max<std::size_t>(page.frameCount, 1)};
    std::string body = "<header><h1>" + Escape(page.title) + "</h1><dl class=\"facts\">";
    for (const auto& [name, value] : page.facts) {
        body += "<dt>" + Escape(name) + "</dt><dd>" + Escape(value) + "</dd>";
    }
    body += "<dt>frames</dt><dd data-frames=\"" + std::to_string(page.frameCount) + "\">" +
            std::to_string(page.frameCount) +
            (page.frameCount == 0 ? "" : " (" + scale.number(0) + " to " + scale.number(page.frameCount - 1) + ")") +
            "</dd></dl></header>\n";
    body += Legend();
    // Every hand gets a card, while the Actions card is left out when no actions were recorded.
    for (const SessionHand& hand : page.hands) {
        body += HandSection(hand, scale);
    }
    if (!page.actions.empty()) {
        body += ActionsSection(page.actions, scale);
    }
    return Document(page.title, kStyle, body);
}

}  // namespace olva::check::html
