// Command-line parsing shared by the client and the server.
#include "app/CommandLine.h"

#include <charconv>

namespace app {

// Turns CLI11's exceptions into values: a help request becomes a stop with status 0, any other
// parse error a refusal carrying the usage line, and success an empty optional. Report later picks
// the stream from that status.
std::optional<CommandLineStop> CommandLine::Parse(CLI::App& app, const std::vector<std::string>& args)
{
    // CLI11 takes the arguments after the program's name, last first.
    std::vector<std::string> rest(args.rbegin(), args.rend());
    // Reversed, the program's name is last: {prog, --port, 80} becomes {80, --port}. The test
    // matters because pop_back on an empty vector is undefined.
    if (!rest.empty()) {
        rest.pop_back();
    }
    try {
        app.parse(rest);
    } catch (const CLI::CallForHelp&) {
        return CommandLineStop{ 0, app.help() };
    } catch (const CLI::ParseError& error) {
        return Refuse(app, error.what());
    }
    return std::nullopt;
}

CommandLineStop CommandLine::Refuse(const CLI::App& app, std::string_view why)
{
    return { USAGE_ERROR, app.get_name() + ": " + std::string(why) + "\n" + UsageLine(app) + "\n" };
}

std::string CommandLine::UsageLine(const CLI::App& app)
{
    std::string line = "usage: " + app.get_name();
    for (const CLI::Option* option : app.get_options()) {
        // Help is left out of the brackets because the closing hint names it.
        if (option == app.get_help_ptr()) {
            continue;
        }
        const std::string value = option->get_type_name();
        line += " [" + option->get_name() + (value.empty() ? "" : " " + value) + "]";
    }
    return line + "  (--help tells more)";
}

int CommandLine::Report(const CommandLineStop& stop, std::ostream& out, std::ostream& err)
{
    (stop.status == 0 ? out : err) << stop.text << std::flush;
    return stop.status;
}

CLI::Validator CommandLine::WholeNumberCheck(std::uint64_t largest, std::string what)
{
    return CLI::Validator(
        [largest, what = std::move(what)](std::string& value) {
            // CLI11 takes an empty string as a pass and other text as the error message.
            return WholeNumber(value, largest) ? std::string() : "takes " + what + ": " + value;
        },
        "");
}

std::optional<std::uint64_t> CommandLine::WholeNumber(std::string_view text, std::uint64_t largest)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "80x" stops before the end, a number beyond 64 bits sets error, and 70000 against a largest
    // of 65535 fails the last test.
    if (error != std::errc() || stop != end || value > largest) {
        return std::nullopt;
    }
    return value;
}

} // namespace app
