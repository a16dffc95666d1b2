/*
 * Runs the bindings check by building the report from the manifest and setups. It writes the
 * report as indented JSON or as text, and returns the status its findings give under the strict
 * flag.
 */
#include "bindings_check.h"

#include "bindings_judgement.h"
#include "bindings_report.h"

namespace olva::check {

int RunBindingsCheck(const BindingsOptions& options, std::ostream& out)
{
    const BindingsReport report = CheckBindings(options.manifest, options.setups);
    if (options.json) {
        out << BindingsReportJson(report, options.strict).dump(2) << '\n';
    } else {
        PrintBindingsReport(out, report, options.strict);
    }
    return report.findings.ExitStatus(options.strict);
}

}  // namespace olva::check
