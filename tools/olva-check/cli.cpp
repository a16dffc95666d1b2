/*
 * Turns argv into a CommandLine. The first argument picks the subcommand, the options each
 * subcommand accepts are checked and stored, and the remaining words are assigned as its
 * positional arguments. A --help or -h before any "--" wins over everything. Any usage problem
 * sets command.error and returns at once with whatever has been filled in so far.
 */
#include "cli.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace olva::check {

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine command;
    // argv[0] is the program name and is skipped.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        command.error = "no subcommand given";
        return command;
    }
    // The scan stops at "--", so a "--help" after it stays a positional word.
    for (std::string_view arg : args) {
        if (arg == "--") {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            command.subcommand = Subcommand::Help;
            return command;
        }
    }
    // --version is recognised only as the first argument and takes nothing after it.
    if (args[0] == "--version") {
        command.subcommand = Subcommand::Version;
        if (args.size() > 1) {
            command.error = "--version takes no arguments";
        }
        return command;
    }
    if (args[0] == "bindings") {
        command.subcommand = Subcommand::Bindings;
    } else if (args[0] == "runtime") {
        command.subcommand = Subcommand::Runtime;
    } else if (args[0] == "capture") {
        command.subcommand = Subcommand::Capture;
    } else if (args[0] == "explain") {
        command.subcommand = Subcommand::Explain;
    } else {
        command.error = "unknown subcommand \"" + std::string(args[0]) + "\"";
        return command;
    }
    const bool bindings = command.subcommand == Subcommand::Bindings;
    const bool capture = command.subcommand == Subcommand::Capture;
    const bool explain = command.subcommand == Subcommand::Explain;
    // An option's value, from "--name VALUE" or "--name=VALUE"; false with the
    // usage error set when it is missing or empty.
    const auto value = [&](std::size_t& i, std::string_view name, const char* what, std::string& out) {
        const std::string_view arg = args[i];
        if (arg == name) {
            if (i + 1 >= args.size()) {
                command.error = std::string(name) + " needs " + what;
                return false;
            }
            out = std::string(args[++i]);
        } else {
            out = std::string(arg.substr(name.size() + 1));
        }
        if (out.empty()) {
            command.error = std::string(name) + " needs " + what;
            return false;
        }
        return true;
    };
    // "--frame=3" matches "--frame", but "--frames" does not.
    const auto is = [](std::string_view arg, std::string_view name) {
        return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=');
    };

    std::vector<std::string> positional;
    bool json = false;
    bool strict = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" and any word not starting with "-" are positional, so "-" can reach runtime
        // as standard input.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--strict") {
            strict = true;
        } else if (explain && (is(arg, "--hand") || is(arg, "--as") || is(arg, "--capture") || is(arg, "--frame") ||
                               is(arg, "--controllers"))) {
            std::string text;
            // The option name without its "=value" part picks both the message and the field.
            const std::string_view name = arg.substr(0, arg.find('='));
            if (!value(i, name, name == "--capture" ? "a FILE" : name == "--frame" ? "a frame number N" :
                                name == "--controllers" ? "a SETUP" : "left or right", text)) {
                return command;
            }
            if (name == "--hand") {
                if (text != "left" && text != "right") {
                    command.error = "--hand takes left or right, not \"" + text + "\"";
                    return command;
                }
                command.explain.hand = text == "left" ? olva::input::Hand::Left : olva::input::Hand::Right;
            } else if (name == "--as") {
                if (text != "digital" && text != "analog") {
                    command.error = "--as takes digital or analog, not \"" + text + "\"";
                    return command;
                }
                command.explain.query = text == "digital" ? Query::Digital : Query::Analog;
            } else if (name == "--capture") {
                command.explain.session = text;
            } else if (name == "--frame") {
                char* end = nullptr;
                errno = 0;
                const long long frame = std::strtoll(text.c_str(), &end, 10);
                // Rejects an empty number, trailing characters and out-of-range values: "12x"
                // fails on the trailing 'x', and a value beyond long long sets errno.
                if (end == text.c_str() || *end != '\0' || errno != 0) {
                    command.error = "--frame takes a frame number, not \"" + text + "\"";
                    return command;
                }
                command.explain.frame = frame;
            } else {
                // For explain, a later --controllers replaces an earlier one, unlike bindings,
                // where each setup is appended.
                ControllerSetup setup;
                std::string problem;
                if (!ParseControllerSetup(text, setup, problem)) {
                    command.error = "bad --controllers \"" + text + "\": " + problem;
                    return command;
                }
                command.explain.setup = std::move(setup);
            }
        } else if ((bindings || capture) && (arg == "--html" || arg.substr(0, 7) == "--html=")) {
            if (arg == "--html" && i + 1 >= args.size()) {
                command.error = "--html needs a FILE";
                return command;
            }
            // A repeated --html keeps the last file given.
            command.html = arg == "--html" ? std::string(args[++i]) : std::string(arg.substr(7));
            if (command.html.empty()) {
                command.error = "--html needs a FILE";
                return command;
            }
        } else if (capture && (arg == "--manifest" || arg.substr(0, 11) == "--manifest=")) {
            if (arg == "--manifest" && i + 1 >= args.size()) {
                command.error = "--manifest needs a MANIFEST";
                return command;
            }
            // The manifest is only stored here; nothing in this function fills capture.replay.
            command.manifest = arg == "--manifest" ? std::string(args[++i]) : std::string(arg.substr(11));
            if (command.manifest.empty()) {
                command.error = "--manifest needs a MANIFEST";
                return command;
            }
        } else if (bindings && (arg == "--controllers" || arg.substr(0, 14) == "--controllers=")) {
            std::string_view spec;
            if (arg == "--controllers") {
                if (i + 1 >= args.size()) {
                    command.error = "--controllers needs a SETUP";
                    return command;
                }
                spec = args[++i];
            } else {
                spec = arg.substr(14);
            }
            ControllerSetup setup;
            std::string problem;
            if (!ParseControllerSetup(spec, setup, problem)) {
                command.error = "bad --controllers \"" + std::string(spec) + "\": " + problem;
                return command;
            }
            // Setups collect in the order given; the defaults apply only when none was given.
            command.bindings.setups.push_back(std::move(setup));
        } else {
            command.error = "unknown option \"" + std::string(arg) + "\" for " + std::string(args[0]);
            return command;
        }
    }
    if (explain) {
        // An empty positional word counts as missing.
        const bool bothNamed = positional.size() >= 2 && !positional[0].empty() && !positional[1].empty();
        if (positional.size() != 2 || !bothNamed) {
            // When both are named, size is not 2, so it is above 2 and positional[2] exists.
            command.error = !bothNamed ? "explain needs a MANIFEST and an ACTION" :
                                                    "too many arguments: \"" + positional[2] + "\"";
        } else if (strict) {
            command.error = "unknown option \"--strict\" for explain";
        } else if (command.explain.frame && command.explain.session.empty()) {
            command.error = "--frame needs --capture";
        }
        // The fields are filled even when an error was set.
        command.explain.manifest = positional.empty() ? "" : positional[0];
        command.explain.action = positional.size() < 2 ? "" : positional[1];
        command.explain.json = json;
        return command;
    }
    // Each other subcommand takes exactly one positional argument.
    if (positional.size() != 1) {
        command.error = positional.empty() ?
                            std::string(bindings ? "bindings needs a MANIFEST" :
                                        command.subcommand == Subcommand::Capture ? "capture needs a FILE" :
                                                                                    "runtime needs a CONFIG_FILE_OR_TEXT") :
                            "too many arguments: \"" + positional[1] + "\"";
        return command;
    }
    if (bindings) {
        command.bindings.manifest = positional[0];
        command.bindings.json = json;
        command.bindings.strict = strict;
        if (command.bindings.setups.empty()) {
            command.bindings.setups = DefaultControllerSetups();
        }
    } else if (command.subcommand == Subcommand::Capture) {
        command.capture.file = positional[0];
        command.capture.json = json;
        command.capture.strict = strict;
    } else {
        command.runtime.configuration = positional[0];
        command.runtime.json = json;
        command.runtime.strict = strict;
    }
    return command;
}

}  // namespace olva::check
