// The tools refuse a configuration with the machines' own check, in the machines' words.
#include <gtest/gtest.h>

#include <functional>

#include "analysis_fixture.h"
#include "rules/machine_check.h"

namespace analysis_test {
namespace {

// Each case spoils one setting of a machine that is otherwise accepted. The expected text comes
// from CheckMachine itself, so rewording a message there keeps this test passing, while a second
// wording inside BuildModel breaks it.
TEST(Model, RefusesInTheWordsOfTheMachinesCheck) {
    const struct {
        const char* what;
        std::function<void(analysis::MachineConfig&)> spoil;
    } cases[] = {
        {"a strip of a billion symbols",
         [](analysis::MachineConfig& c) { c.iconsPerReel = 1'000'000'000; }},
        {"a multiplier of 2^64",
         [](analysis::MachineConfig& c) { c.iconInfo[3].xFive = 18446744073709551616.0f; }},
        {"a prize of a million", [](analysis::MachineConfig& c) { c.winningAmounts[1] = 1e6f; }},
        {"a line of four cells",
         [](analysis::MachineConfig& c) {
             c.lines[4].lineNumbers = {0, 3, 6, 9};
         }},
        {"a bet of nothing", [](analysis::MachineConfig& c) { c.betAmounts[3] = 0; }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        analysis::MachineConfig config = ReelConfig(BusyKinds(), PayoutOrder::fromLeft);
        tc.spoil(config);
        const std::vector<std::string> errors = common::CheckMachine(analysis::SettingsOf(config));
        // One spoiled field must give exactly one error, since errors[0] is read below. A failed
        // ASSERT leaves the whole test, so the remaining cases do not run.
        ASSERT_EQ(errors.size(), 1u);
        try {
            analysis::BuildModel(config);
            // Reached only when BuildModel returns normally; the failure is not fatal, so the next
            // case still runs.
            ADD_FAILURE() << "accepted";
        } catch (const analysis::AnalysisError& e) {
            EXPECT_EQ(std::string(e.what()), "fixture: " + errors[0]);
        }
    }
}

}  // namespace
}  // namespace analysis_test
