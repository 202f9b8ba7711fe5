/*
 * Registers the subcommands on one parser and requires exactly one of them; parsing then runs the
 * chosen command's callback, which reports failure by throwing CLI::RuntimeError.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/analysis_commands.h"
#include "app/bot_command.h"
#include "app/history_command.h"
#include "app/play_command.h"
#include "app/report_command.h"
#include "app/session_command.h"
#include "app/settings_command.h"
#include "app/validate_command.h"

namespace app {

int Main(int argc, char** argv) {
    CLI::App cli{"slots: a casino slot game with virtual coins, and its designer tools"};
    cli.require_subcommand(1);
    AddValidateCommand(cli);
    AddPlayCommand(cli);
    AddAnalysisCommands(cli);
    AddReportCommand(cli);
    AddSessionCommand(cli);
    AddBotCommand(cli);
    AddHistoryCommand(cli);
    AddSettingsCommand(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help requests also land here, and exit prints them with status 0.
        return cli.exit(e);
    }
    return 0;
}

}  // namespace app
