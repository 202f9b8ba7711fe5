// The harness that runs the game as a child: an unprivileged child runs wherever the checkout lies.
#include <gtest/gtest.h>
#include <unistd.h>

#include "reliability/child_process.h"

namespace {

namespace fs = std::filesystem;

TEST(UnprivilegedChild, RunsTheProgramFromWhereNobodyCanReachIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root runs a child as the user nobody";
    reliability::ChildOptions o = reliability::WithArgs({"validate"});
    o.unprivileged = true;
    const fs::path program = reliability::ProgramFor(o);
    // The checkout may lie under a folder of mode 0700; the program the child runs does not.
    for (fs::path p = program; p != p.root_path(); p = p.parent_path())
        EXPECT_NE(fs::status(p).permissions() & fs::perms::others_exec, fs::perms::none) << p;
    reliability::ScratchDir scratch("unprivileged");
    scratch.GiveToNobody();
    // It reads every shipped scene, so it reaches the assets too.
    const reliability::Finished f = reliability::RunToEnd(o, scratch.path());
    EXPECT_EQ(f.code, 0) << f.output;
    EXPECT_NE(f.output.find("ok assets/scenes/VegasReels.json"), std::string::npos) << f.output;
}

}  // namespace
