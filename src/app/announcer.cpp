/*
 * Compares the profile and the machine with what the previous call saw and turns the differences
 * into lines to speak. A spin opens when the book's count of spins taken moves and closes on the
 * first call that finds the machine at rest. While it is open a changed balance waits, because the
 * spin's own line carries the balance.
 */
#include "app/announcer.h"

#include "app/play_session.h"
#include "machine/slot_machine.h"
#include "overlays/spoken.h"
#include "platform/engine.h"
#include "profile/user_data.h"

namespace app {

std::vector<std::string> Announcer::Update(platform::Engine& engine) {
    std::vector<std::string> out;
    const common::UserData* profile = common::UserData::Of(engine);
    common::SlotMachine* machine = FindMachine(engine);
    const common::Coins balance = profile ? profile->coins : 0;
    const int level = profile ? profile->level : 0;
    if (machine != machine_) {
        // Another scene: its spins are counted from here.
        machine_ = machine;
        spins_ = machine ? machine->book.SpinsTaken() : 0;
        spinOpen_ = false;
    }
    if (!started_) {
        started_ = true;
        balance_ = balance;
        level_ = level;
        return out;
    }
    if (machine && machine->book.SpinsTaken() != spins_) {
        spins_ = machine->book.SpinsTaken();
        spinOpen_ = true;
    }
    if (spinOpen_ && machine && !machine->SpinInProgress()) {
        spinOpen_ = false;
        out.push_back(common::spoken::SpinResult(machine->book.SpinWin(), balance));
        balance_ = balance;
    } else if (!spinOpen_ && profile && balance != balance_) {
        out.push_back(common::spoken::Balance(balance));
        balance_ = balance;
    }
    if (profile && level > level_) out.push_back(common::spoken::LevelUp(level));
    level_ = level;
    const std::string said = machine ? common::spoken::Said(machine->Told()) : std::string();
    // A message is said when it differs from the last one. An empty spell clears message_, so the
    // same text coming back is said again.
    if (said != message_ && !said.empty()) out.push_back(said);
    message_ = said;
    return out;
}

}  // namespace app
