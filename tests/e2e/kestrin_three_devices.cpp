// Three devices whose vault is kept in one cloud storage (one KESTRIN_CLOUD,
// three KESTRIN_HOME folders), taking turns as their owner would, each turn
// a `kestrin --script` run:
//  1. A's first launch keeps the vault in the storage and adds Alpha and
//     Bravo; B and C restore from it and join with A's passcode.
//  2. B deletes Bravo and adds Charlie. C, up to date, turns its network
//     off and deletes Alpha and adds Delta, which cannot be sent. A adds
//     Echo. C, launched with its network still off, shows its own list, then
//     turns the network on and takes in Echo while its changes go up.
//  3. Each device is launched again, twice: every one lists Charlie, Delta
//     and Echo, nothing else. A login made on B or C is under that device's
//     key, which the others have not joined: they list it untitled
//     ("<item>"), in its place.
//   kestrin_three_devices KESTRIN WORK E2E_FOLDER KIND
// KIND is the storage: "dropbox", "icloud-drive" or "cloudkit". WORK is
// emptied first. The first launch runs E2E_FOLDER/three-KIND-a-first.script,
// B's and C's restores three-KIND-restore.script, the other turns
// three-STEP.script; each turn's last list (the last screen with the tab
// bar), whatever the order of its rows, is compared with three-STEP.expected
// (three-KIND-... for the first launch and the restores), and a mismatch
// leaves the run's transcript as <name>.actual. "@WORK@" in a script names
// the working folder.

#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/InternetProbePage.h"
#include "tests/support/ScriptDevice.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;

// The last screen of a transcript that shows the tab bar (a list), without
// its frame, its rows by title: the order in which a list shows its items
// follows dates that the storages set as their transfers fall. A text that
// is such a screen already gives the same.
std::string lastList(const std::string& text) {
    static const std::regex row("\\| [0-9]+\\. (.*)");
    std::istringstream lines(text);
    std::vector<std::string> screen;
    std::string last;
    auto close = [&] {
        bool list = false;
        for (const auto& line : screen) list |= line.rfind("| | Favorites", 0) == 0;
        if (list) {
            std::vector<std::string> others;
            std::multiset<std::string> titles;
            for (const auto& line : screen) {
                std::smatch match;
                if (std::regex_match(line, match, row)) titles.insert(match[1]);
                else others.push_back(line);
            }
            last.clear();
            for (const auto& line : others) last += line + "\n";
            for (const auto& title : titles) last += "| - " + title + "\n";
        }
        screen.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("+---", 0) == 0 || line.rfind("> ", 0) == 0) close();
        else if (line.rfind("| ", 0) == 0) screen.push_back(line);
    }
    close();
    return last;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "Usage: kestrin_three_devices KESTRIN WORK E2E_FOLDER KIND\n";
        return 2;
    }
    const std::string kind = argv[4];
    if (kind != "dropbox" && kind != "icloud-drive" && kind != "cloudkit") {
        std::cerr << "kestrin_three_devices: unknown storage " << kind << "\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[2]);
    const std::string prefix = "three-";
    ScriptDevice a(argv[1], work, argv[3], work / "device-a", prefix, lastList);
    ScriptDevice b(argv[1], work, argv[3], work / "device-b", prefix, lastList);
    ScriptDevice c(argv[1], work, argv[3], work / "device-c", prefix, lastList);

    // The record service's storage is reached once the internet probe
    // answers: here it asks a page served on the loopback address.
    const kestrin::test::InternetProbePage probe;
    if (kind == "cloudkit") {
        if (!probe.isRunning()) {
            std::cerr << "kestrin_three_devices: the probe's page could not be served\n";
            return 1;
        }
        for (const auto* device : {&a, &b, &c})
            if (!probe.pointDeviceAt(device->home())) return 1;
    }

    if (!a.run(kind + "-a-first") || !b.run(kind + "-restore") || !c.run(kind + "-restore")) return 1;
    struct Turn {
        ScriptDevice& device;
        const char* step;
    };
    const Turn turns[] = {
        {b, "b-delete-add"}, {c, "c-offline"}, {a, "a-add"},    {c, "c-online"}, {b, "b-again"},
        {a, "a-again"},      {c, "c-again"},   {b, "b-again"},  {a, "a-again"},  {c, "c-again"},
    };
    int runs = 3;
    for (const auto& turn : turns) {
        if (!turn.device.run(turn.step)) {
            std::cerr << "kestrin_three_devices (" << kind << "): turn " << runs + 1 << " (" << turn.step
                      << ") ended with another list\n";
            return 1;
        }
        ++runs;
    }
    std::cout << "three devices over " << kind << ": " << runs << " runs passed\n";
    return 0;
}
