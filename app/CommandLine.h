// What the two programs share about their command lines: a parse that never
// ends the process itself, the one-line usage both print under an error, and
// the exit statuses.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Exit statuses: a refused command line, and a program that could not start
// (a folder it cannot use, a server that does not come up).
inline constexpr int USAGE_ERROR = 2;
inline constexpr int START_ERROR = 1;

// A command line that does not start the program: what to print, and the exit
// status (0 for --help, whose text goes to stdout; errors go to stderr).
struct CommandLineStop {
    int status = 0;
    std::string text;
};

class CommandLine {
public:
    // Parses args (the program's name first). A stop for --help or a refusal.
    static std::optional<CommandLineStop> Parse(CLI::App& app, const std::vector<std::string>& args);
    // "<program>: <why>" and the usage line.
    static CommandLineStop Refuse(const CLI::App& app, std::string_view why);
    // "usage: <program> [--flag VALUE] ...", from the app's options.
    static std::string UsageLine(const CLI::App& app);
    // Prints the stop's text where it belongs and returns its exit status.
    static int Report(const CommandLineStop& stop, std::ostream& out, std::ostream& err);
    // Digits only, at most largest; none otherwise (signs, fractions, words, overflow).
    static std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t largest);
    // A flag's check that its value is such a number; a refusal says "takes <what>: <value>".
    static CLI::Validator WholeNumberCheck(std::uint64_t largest, std::string what);
};

} // namespace app
