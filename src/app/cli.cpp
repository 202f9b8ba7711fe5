#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/play_command.h"

namespace app {

int Main(int argc, char** argv) {
    CLI::App cli{"slots: a casino slot game with virtual coins, and its designer tools"};
    cli.require_subcommand(1);
    AddPlayCommand(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    return 0;
}

}  // namespace app
