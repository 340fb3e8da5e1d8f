// Bad command lines of both programs, as a user types them: each is refused
// before anything starts, with a non-zero status and a first line that says
// what was wrong (the usage line follows the flag errors). --help still works.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/ClientProgram.h"
#include "app/ServerProgram.h"

namespace app {
namespace {

// Tables of bad command lines, run against the client and the server through their public Run
// entry points. Each row passes through RunClient or RunServer into the shared RunProgram, which
// returns the status and both output streams as an Outcome, and ExpectRefused compares that with
// the row. The expected messages are matched character for character, so rewording an error or a
// usage line in either program means changing it here too. Two plain tests at the end cover what
// must succeed: the help flags, and the number parser at its limits.
struct BadLine {
    // Without the program's name, which RunProgram puts in front.
    std::vector<std::string> args;
    int status;
    // The whole first line without its newline, including the program's name and the colon.
    std::string firstLine;
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string FirstLine(const std::string& text)
{
    // With no newline find gives npos, and substr then returns the whole text, so empty output
    // gives an empty line.
    return text.substr(0, text.find('\n'));
}

// Runs a program's own run with its output caught; Environment has out and err.
template <class Program, class Environment>
Outcome RunProgram(const char* name, const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    // Only the two streams are set. A row has to be refused before the frame loop or the server
    // would run, since no simulated clock or frame limit is supplied here.
    Environment environment;
    environment.out = &out;
    environment.err = &err;
    // Run expects the program's name as the first element, as in argv.
    std::vector<std::string> line{ name };
    line.insert(line.end(), args.begin(), args.end());
    const int status = Program::Run(line, environment);
    // str() copies the text, so the Outcome outlives the local streams the environment points to.
    return { status, out.str(), err.str() };
}

Outcome RunClient(const std::vector<std::string>& args)
{
    return RunProgram<ClientProgram, ClientEnvironment>("backgammon", args);
}

Outcome RunServer(const std::vector<std::string>& args)
{
    return RunProgram<ServerProgram, ServerEnvironment>("backgammon-server", args);
}

// Compared in full by ExpectRefused, which adds the closing newline itself.
const std::string CLIENT_USAGE = "usage: backgammon [--frames N] [--headless] [--data-dir FOLDER] [--server "
                                 "ws://HOST:PORT]  (--help tells more)";
const std::string SERVER_USAGE
    = "usage: backgammon-server [--config FILE] [--data FOLDER] [--port PORT]  (--help tells more)";

// The refusal: its status, its first line, the usage line after a flag error, nothing on stdout.
void ExpectRefused(const Outcome& outcome, const BadLine& line, const std::string& usage)
{
    EXPECT_EQ(outcome.status, line.status);
    EXPECT_EQ(FirstLine(outcome.err), line.firstLine);
    EXPECT_EQ(outcome.out, "");
    // A flag error must print exactly two lines, so anything extra fails. For a start error only
    // the first line is fixed.
    if (outcome.status == USAGE_ERROR) {
        EXPECT_EQ(outcome.err, line.firstLine + "\n" + usage + "\n");
    }
}

// Each program has its own suite, so its rows are instantiated only for the test that runs that
// program.
class ClientCommandLineTest : public ::testing::TestWithParam<BadLine> { };

TEST_P(ClientCommandLineTest, IsRefusedInOneLine)
{
    ExpectRefused(RunClient(GetParam().args), GetParam(), CLIENT_USAGE);
}

// The 20-digit frame count is above 18446744073709551615, the largest 64-bit value, so it must be
// refused and not wrap round. The two folder rows need Linux's /proc: a new folder cannot be made
// there, and /proc itself exists but takes no new file, which gives the two different messages.
INSTANTIATE_TEST_SUITE_P(Cases, ClientCommandLineTest,
    ::testing::Values(BadLine{ { "--frames", "-3" }, USAGE_ERROR,
                          "backgammon: --frames: takes a whole number of frames, 0 or more: -3" },
        BadLine{ { "--frames", "ten" }, USAGE_ERROR,
            "backgammon: --frames: takes a whole number of frames, 0 or more: ten" },
        BadLine{ { "--frames", "2.5" }, USAGE_ERROR,
            "backgammon: --frames: takes a whole number of frames, 0 or more: 2.5" },
        BadLine{ { "--frames", "99999999999999999999" }, USAGE_ERROR,
            "backgammon: --frames: takes a whole number of frames, 0 or more: 99999999999999999999" },
        BadLine{ { "--frames" }, USAGE_ERROR, "backgammon: --frames: 1 required N missing" },
        BadLine{ { "--fast" }, USAGE_ERROR, "backgammon: The following argument was not expected: --fast" },
        BadLine{ { "--server", "notaurl" }, USAGE_ERROR,
            "backgammon: --server: server address must start with ws:// (expected ws://host:port): notaurl" },
        BadLine{ { "--server", "ws://127.0.0.1" }, USAGE_ERROR,
            "backgammon: --server: server address needs a host and a port (expected ws://host:port): "
            "ws://127.0.0.1" },
        BadLine{ { "--server", "ws://host:99999" }, USAGE_ERROR,
            "backgammon: --server: server address needs a port from 1 to 65535 and nothing after it "
            "(expected "
            "ws://host:port): ws://host:99999" },
        BadLine{ { "--data-dir", "/proc/nope" }, START_ERROR,
            "backgammon: cannot use the data folder /proc/nope: cannot create it: No such file or "
            "directory" },
        BadLine{ { "--data-dir", "/proc" }, START_ERROR,
            "backgammon: cannot use the data folder /proc: cannot write in it: No such file or directory" }));

class ServerCommandLineTest : public ::testing::TestWithParam<BadLine> { };

TEST_P(ServerCommandLineTest, IsRefusedInOneLine)
{
    ExpectRefused(RunServer(GetParam().args), GetParam(), SERVER_USAGE);
}

// The folder rows also pass port 0, which is inside the accepted range, so the folder is the only
// thing left to refuse.
INSTANTIATE_TEST_SUITE_P(Cases, ServerCommandLineTest,
    ::testing::Values(BadLine{ { "--port", "70000" }, USAGE_ERROR,
                          "backgammon-server: --port: takes a port number from 0 to 65535: 70000" },
        BadLine{ { "--port", "-1" }, USAGE_ERROR,
            "backgammon-server: --port: takes a port number from 0 to 65535: -1" },
        BadLine{ { "--port", "http" }, USAGE_ERROR,
            "backgammon-server: --port: takes a port number from 0 to 65535: http" },
        BadLine{ { "--data" }, USAGE_ERROR, "backgammon-server: --data: 1 required FOLDER missing" },
        BadLine{
            { "serve" }, USAGE_ERROR, "backgammon-server: The following argument was not expected: serve" },
        BadLine{ { "--data", "/proc/nope", "--port", "0" }, START_ERROR,
            "backgammon-server: cannot use the data folder /proc/nope: cannot create it: No such file or "
            "directory" },
        BadLine{ { "--data", "/proc", "--port", "0" }, START_ERROR,
            "backgammon-server: cannot use the data folder /proc: cannot write in it: No such file or "
            "directory" }));

// The client is asked with the long flag and the server with the short one.
TEST(CommandLineTest, HelpGoesToStandardOutputAndSucceeds)
{
    const Outcome client = RunClient({ "--help" });
    EXPECT_EQ(client.status, 0);
    EXPECT_EQ(FirstLine(client.out), "backgammon: the game client");
    EXPECT_NE(client.out.find("--data-dir FOLDER"), std::string::npos);
    EXPECT_EQ(client.err, "");
    const Outcome server = RunServer({ "-h" });
    EXPECT_EQ(server.status, 0);
    EXPECT_EQ(FirstLine(server.out), "backgammon-server: the game's backend");
}

TEST(CommandLineTest, WholeNumbersAreDigitsOnlyAndInRange)
{
    // The second argument is the largest value accepted, itself included: with 10, "10" passes and
    // "11" below does not.
    EXPECT_EQ(CommandLine::WholeNumber("0", 10), 0u);
    EXPECT_EQ(CommandLine::WholeNumber("10", 10), 10u);
    // "-0" and "+1" have values in range but are refused for their sign. "0x1" and "1e3" start
    // with a digit, so a parser that stopped at the first other character would wrongly accept
    // them as 0 and 1.
    for (const char* bad : { "", "11", "+1", "-0", " 1", "1 ", "0x1", "1e3" }) {
        EXPECT_FALSE(CommandLine::WholeNumber(bad, 10)) << bad;
    }
}

} // namespace
} // namespace app
