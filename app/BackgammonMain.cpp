// The game client's entry point.
#include <CLI/CLI.hpp>

int main(int argc, char** argv)
{
    CLI::App app{"backgammon: the game client"};
    CLI11_PARSE(app, argc, argv);
    return 0;
}
