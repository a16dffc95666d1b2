/*
 * Keeps a list of findings and turns it into counts, an exit status, terminal text or JSON
 * members. Add is the only way in, and it drops a finding whose five fields all equal an earlier
 * one, so the list keeps first-seen order with no exact repeats. errors counts Error findings and
 * warnings is the rest. ExitStatus, Print and AddToJson all derive from those two counts, so the
 * printed summary and the JSON agree with the exit status.
 */
#include "findings.h"

#include <algorithm>

namespace olva::check {

namespace {
// "error" (5 letters) gets 4 spaces and "warning" gets 2, so every head starts in the tenth
// column.
constexpr std::size_t kLabelWidth = 9;  // "warning" and two spaces
}

const char* SeverityName(Severity severity) noexcept
{
    return severity == Severity::Error ? "error" : "warning";
}

void Findings::Add(Severity severity, std::string code, std::string file, std::string location, std::string message)
{
    Add(Finding{severity, std::move(code), std::move(file), std::move(location), std::move(message)});
}

// A linear scan over every earlier finding; two findings that differ only in their message are
// both kept.
void Findings::Add(Finding finding)
{
    // The same finding reached twice (two setups selecting one file) is
    // reported once.
    const bool known = std::any_of(m_list.begin(), m_list.end(), [&](const Finding& f) {
        return f.severity == finding.severity && f.code == finding.code && f.file == finding.file &&
               f.location == finding.location && f.message == finding.message;
    });
    if (!known) {
        m_list.push_back(std::move(finding));
    }
}

int Findings::errors() const noexcept
{
    return static_cast<int>(
        std::count_if(m_list.begin(), m_list.end(), [](const Finding& f) { return f.severity == Severity::Error; }));
}

int Findings::warnings() const noexcept
{
    // Severity has only Error and Warning, so every finding that is not an error counts here.
    return static_cast<int>(m_list.size()) - errors();
}

int Findings::ExitStatus(bool strict) const noexcept
{
    // Under strict a single warning alone gives kExitFindings; without strict only errors do.
    if (errors() > 0 || (strict && warnings() > 0)) {
        return kExitFindings;
    }
    return kExitClean;
}

void Findings::Print(std::ostream& out, const Style& style, bool strict) const
{
    for (const Finding& finding : m_list) {
        const std::string label = SeverityName(finding.severity);
        const std::string shown = finding.severity == Severity::Error ? style.Red(label) : style.Yellow(label);
        // Padding is computed on the plain label: escape codes take no columns.
        out << shown << std::string(kLabelWidth - label.size(), ' ');
        // "a.json at /actions/0" when both are set, "at /actions/0" with no file, just the file
        // with no location, and empty with neither.
        std::string where = finding.file;
        if (!finding.location.empty()) {
            where += where.empty() ? "" : " ";
            where += "at " + finding.location;
        }
        // The code and the place on the first line, the message below;
        // continuation lines align under the first.
        const std::string indent(kLabelWidth, ' ');
        // With neither file nor location the head is the code alone, with no ": ".
        const std::string head = finding.code + (where.empty() ? "" : ": " + where);
        // Wrapped to 71 columns with no indent of its own, because the loop below adds the 9-space
        // indent to every line after the first.
        std::vector<std::string> lines = WrapWords(head, kLineWidth - kLabelWidth, 0);
        const auto messageLines = WrapWords(finding.message, kLineWidth - kLabelWidth, 0);
        lines.insert(lines.end(), messageLines.begin(), messageLines.end());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Only the first line is bold; the rest of the head and all message lines are plain
            // and indented.
            out << (i == 0 ? "" : indent) << (i == 0 ? style.Bold(lines[i]) : lines[i]) << '\n';
        }
    }

    const int errorCount = errors();
    const int warningCount = warnings();
    std::string summary = std::to_string(errorCount) + (errorCount == 1 ? " error, " : " errors, ") +
                          std::to_string(warningCount) + (warningCount == 1 ? " warning" : " warnings");
    if (strict && warningCount > 0) {
        summary += " (--strict: warnings count as errors)";
    }
    // The blank line separating findings from the summary appears only when there are findings.
    if (!m_list.empty()) {
        out << '\n';
    }
    // "0 errors, 2 warnings" is green without strict and bold with it, following the exit status.
    out << (ExitStatus(strict) == kExitClean ? style.Green(summary) : style.Bold(summary)) << '\n';
}

// Members are set with operator[], replacing any of these keys the report already holds; findings
// keep list order.
void Findings::AddToJson(nlohmann::ordered_json& report, bool strict) const
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Finding& finding : m_list) {
        list.push_back({{"severity", SeverityName(finding.severity)},
                        {"code", finding.code},
                        {"file", finding.file},
                        {"location", finding.location},
                        {"message", finding.message}});
    }
    report["findings"] = std::move(list);
    report["errors"] = errors();
    report["warnings"] = warnings();
    report["strict"] = strict;
    report["exit_status"] = ExitStatus(strict);
}

}  // namespace olva::check
