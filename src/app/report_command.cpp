/*
 * Adds the report subcommand, which turns one machine scene into a sheet file. The parser fills a
 * ReportArgs with plain text, and its callback hands that to RunReport, which parses the numbers,
 * loads the model, works out the par figures, builds the sheet from them with the simulation
 * options and writes it out.
 */
#include "app/report_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "analysis/par.h"
#include "analysis/safe_output.h"
#include "analysis/scene_machine.h"
#include "analysis/sheet.h"
#include "analysis/sheet_report.h"
#include "app/command_options.h"
#include "app/number_options.h"

namespace app {

namespace {

struct ReportArgs {
    std::string scene;
    std::string out;
    std::string spins = "1000000";
    std::string seed = "1";
    std::string threads;
};

void RunReport(const ReportArgs& args) {
    RunRefusing("report", [&args] {
        analysis::SheetOptions options;
        options.spins = ParseWhole("--spins", args.spins, 1000, analysis::kMaxSpins);
        options.seed = ParseWhole("--seed", args.seed, 0);
        options.threads = ParseThreads(args.threads, 8);
        // Refused before the figures are worked out, and again when the file is placed.
        const std::filesystem::path out = args.out;
        // Only the single-file formats are checked this early; a path that stands for a CSV folder
        // goes on to WriteReport without this check. The format is judged from the path alone,
        // before the scene is loaded.
        if (analysis::ReportFormatOf(out) != analysis::ReportFormat::CsvFolder)
            analysis::RefuseExisting(out);
        const analysis::MachineModel model = analysis::LoadModel(args.scene);
        const analysis::ParReport par = analysis::ComputePar(model);
        const analysis::Sheet sheet = analysis::BuildSheet(par, model, options);
        analysis::WriteReport(analysis::ParSheetJson(par, sheet), out);
        std::cout << "wrote the sheet of " << par.name << " to " << out.string() << "\n";
    });
}

}  // namespace

void AddReportCommand(CLI::App& cli) {
    // The parser writes into these fields and runs the callback after this function has returned,
    // so the callback's copy of the pointer is what keeps them alive.
    auto args = std::make_shared<ReportArgs>();
    CLI::App* cmd = cli.add_subcommand(
        "report",
        "write a machine's whole sheet (summary, pay table, lines, draw chances, distribution, "
        "features, player's view) as a spreadsheet, an HTML page or a folder of CSV files");
    cmd->add_option("scene", args->scene, "the machine's scene file (assets/scenes/*.json)")
        ->required();
    cmd->add_option("-o,--output", args->out,
                    "FILE.xlsx, FILE.html or DIR/ (CSV files); never an existing file")
        ->required();
    cmd->add_option("--spins", args->spins,
                    "paid spins simulated for what cannot be worked out exactly (1000 or more)");
    cmd->add_option("--seed", args->seed, "seed of those simulations");
    cmd->add_option("--threads", args->threads,
                    "threads of those simulations (default: the cores, up to 8)");
    cmd->callback([args] { RunReport(*args); });
}

}  // namespace app
