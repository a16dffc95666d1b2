// The command line: subcommands, options and the usage texts.
#pragma once

#include "bindings_check.h"
#include "capture_check.h"
#include "explain_check.h"
#include "runtime_check.h"

#include <string>

namespace olva::check {


// The synopsis lines, which kHelp repeats word for word, so a change to one must be copied to the
// other.
inline constexpr const char* kUsage =
    "usage: olva-check bindings MANIFEST [--controllers SETUP]... [--json] [--strict] [--html FILE]\n"
    "       olva-check runtime CONFIG_FILE_OR_TEXT [--json] [--strict]\n"
    "       olva-check capture FILE [--json] [--strict] [--html FILE] [--manifest MANIFEST]\n"
    "       olva-check explain MANIFEST ACTION [--hand left|right] [--controllers SETUP]\n"
    "                          [--as digital|analog] [--capture FILE [--frame N]] [--json]\n"
    "       olva-check --help | --version\n";

// The full help. Its option descriptions must match what ParseCommandLine accepts: --json is
// accepted by every subcommand, --strict and --html only where listed, and --strict is refused for
// explain.
inline constexpr const char* kHelp =
    "olva-check: checks what libolva_framework will make of an action manifest\n"
    "with its binding files, or of a runtime configuration, without running an\n"
    "application. It uses the library's own code, so it agrees with it.\n"
    "\n"
    "usage: olva-check bindings MANIFEST [--controllers SETUP]... [--json] [--strict] [--html FILE]\n"
    "       olva-check runtime CONFIG_FILE_OR_TEXT [--json] [--strict]\n"
    "       olva-check capture FILE [--json] [--strict] [--html FILE] [--manifest MANIFEST]\n"
    "       olva-check explain MANIFEST ACTION [--hand left|right] [--controllers SETUP]\n"
    "                          [--as digital|analog] [--capture FILE [--frame N]] [--json]\n"
    "\n"
    "bindings  For each controller setup: the \"default_bindings\" entry and the\n"
    "          binding file the library selects, and why. For each selected file:\n"
    "          every action with its type and its sources per hand in evaluation\n"
    "          order, with the rule, mask bit or analog value each one reads.\n"
    "          Then errors (documents the library rejects) and warnings (bindings\n"
    "          that silently never report anything), with the closest declared\n"
    "          name for a name that matches nothing.\n"
    "runtime   Reads the configuration as OLVA_CreateRuntime does, opens the\n"
    "          runtime library it names (running its initialisers) and lists the\n"
    "          entry points it provides; calls none of them. A \"simulation\"\n"
    "          key is read as the simulated runtime reads its scenario. The\n"
    "          argument is a file, \"-\" for standard input, or the JSON text.\n"
    "capture   Checks a capture written by libolva_capture and summarises it:\n"
    "          format, frames, devices, presses per input per hand, analog\n"
    "          ranges. A corrupt line is an error, a torn last line a warning.\n"
    "          With --manifest, also replays it through the library and lists\n"
    "          each action's presses and releases (frames) or value ranges.\n"
    "explain   Why ACTION (named as the application names it) does not fire:\n"
    "          walks it from the manifest through the selected binding file to\n"
    "          its sources on each hand and, with --capture, to the input bits of\n"
    "          every frame replayed through the library, and names the first\n"
    "          step that breaks with a cause code and what to change.\n"
    "\n"
    "  --controllers SETUP  a controller setup to select for (bindings: repeatable):\n"
    "                       comma-separated DEVICE=KIND with DEVICE one of left,\n"
    "                       right, gamepad and KIND one of joystick, touch,\n"
    "                       gamepad, other or a number; or \"none\". Default: the\n"
    "                       setups left=joystick; right=touch; gamepad=gamepad;\n"
    "                       none. explain: as the capture says, else\n"
    "                       left=joystick,right=joystick.\n"
    "  --json               the report as one JSON document\n"
    "  --strict             warnings make the exit status 1 as errors do\n"
    "  --html FILE          bindings: also write the report as a web page that\n"
    "                       draws each hand's controller with its bindings;\n"
    "                       capture: also write a timeline of the session\n"
    "  --manifest MANIFEST  capture: replay the capture through the library\n"
    "                       with this manifest and report every action (on\n"
    "                       the page too with --html)\n"
    "  --hand left|right    explain: one hand only (default: both)\n"
    "  --as digital|analog  explain: the query the application makes (default:\n"
    "                       the one the action's declared type calls for)\n"
    "  --capture FILE       explain: a capture, or a scenario of the simulated\n"
    "                       runtime, replayed through the library\n"
    "  --frame N            explain: only frame N of the capture\n"
    "\n"
    "Exit status: 0 clean, 1 errors (or warnings with --strict), 2 bad usage;\n"
    "explain: 0 when nothing stops the action, 1 when a cause is found.\n"
    "Colour only when standard output is a terminal and NO_COLOR is not set.\n";

// Help is also CommandLine's default, so a command line that fails before a subcommand is picked
// still reads as Help.
enum class Subcommand { Help, Version, Bindings, Runtime, Capture, Explain };

// The result of parsing. Only the options block of the chosen subcommand is filled, and the blocks
// may be half-filled when error is set.
struct CommandLine {
    Subcommand subcommand = Subcommand::Help;
    // A non-empty error means the other fields may hold only partly parsed values and should not
    // be acted on.
    std::string error;  // non-empty: bad usage
    BindingsOptions bindings;
    // Set only for bindings and capture; it lives outside both options blocks, so it has to be
    // passed on separately.
    std::string html;      // --html FILE: also write the report as a web page
    // Set only for capture; parsing does not fill capture.replay from it.
    std::string manifest;  // capture --manifest: replay with this manifest
    RuntimeOptions runtime;
    CaptureOptions capture;
    ExplainOptions explain;
};

// Skips argv[0]; with argc of 1 it returns the "no subcommand given" error.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace olva::check
