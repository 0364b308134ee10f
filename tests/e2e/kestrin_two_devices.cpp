// Two devices signed in to the same cloud account (one KESTRIN_CLOUD, two
// KESTRIN_HOME folders), each set up by kestrin_make_vault from its own
// recipe. Device A is unlocked: the automatic backup that is then due lands in
// the cloud Documents folder (A's copy of the cloud container, sent up to the
// shared cloud folder before A's app ends). That archive is handed to device B by another
// app; B is unlocked, accepts the offer, types A's passcode on A's login
// screen and appends the backup, after which A's items show in B's lists.
//   kestrin_two_devices KESTRIN MAKE_VAULT WORK RECIPE_A RECIPE_B A.script A.expected B.script B.expected
// WORK is emptied first. B's script names the handed file "@BACKUP@"; its
// path reads "@BACKUP@" in the printed screens too. Dates are masked in both
// texts, and so is how far a progress bar has come. A mismatch leaves
// <name>.actual in the working folder; the screens are written as PNG
// pictures under WORK/screens-a and WORK/screens-b.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ScriptRun.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlaceholder = "@BACKUP@";

using kestrin::test::ScriptRun;

// The screens printed while the merge runs on its worker thread (after the
// append is chosen, up to the final "OK") are left out of the comparison:
// how far it has come at each step is the thread's to decide. The command
// lines stay.
std::string withoutMergeScreens(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    std::string line;
    bool merging = false;
    while (std::getline(in, line)) {
        if (line.rfind("> ", 0) == 0) {
            if (line == "> tap OK") merging = false;
            out += line + "\n";
            if (line == "> tap Add to my current data") merging = true;
            continue;
        }
        if (!merging) out += line + "\n";
    }
    return out;
}

std::string masked(const std::string& text) {
    static const std::regex date("[0-9]+/[0-9]+/[0-9]+");
    // How far a merge has come when a step reads the screen depends on its worker thread.
    static const std::regex progress("<progress [0-9]+%>");
    return std::regex_replace(std::regex_replace(withoutMergeScreens(text), date, "<date>"), progress, "<progress>");
}

bool setUpDevice(const std::string& makeVault, const fs::path& home, const std::string& recipe) {
    setenv("KESTRIN_HOME", home.c_str(), 1);
    std::string output;
    if (ScriptRun::runCommandLine(ScriptRun::shellQuoted(makeVault) + " --recipe " + ScriptRun::shellQuoted(recipe) + " 2>&1",
                                 &output) != 0) {
        std::cerr << "the device " << home << " could not be set up:\n" << output;
        return false;
    }
    return true;
}

bool runScript(const std::string& kestrin, const fs::path& home, const fs::path& script, const fs::path& expected,
               const fs::path& screens, const std::string& handed) {
    setenv("KESTRIN_HOME", home.c_str(), 1);
    fs::create_directories(screens);
    return ScriptRun::runAndCompare(
        kestrin, script, expected, "--screenshots " + ScriptRun::shellQuoted(screens.string()),
        [&handed](const std::string& printed) { return ScriptRun::replaceAll(printed, handed, kPlaceholder); }, masked);
}

// The automatic backups published in a device's copy of the cloud container.
std::vector<fs::path> automaticBackupsIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code code;
    for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        if (it->is_regular_file() && it->path().extension() == ".vqbd") found.push_back(it->path());
    }
    return found;
}

// Whether the cloud folder's document service keeps a content of that size
// (contents are kept under the digest of their bytes).
bool serviceKeepsContentOfSize(const fs::path& cloud, uintmax_t size) {
    std::error_code code;
    for (fs::recursive_directory_iterator it(cloud / "ubiquity", code), end; !code && it != end; it.increment(code)) {
        if (it->is_regular_file() && it->path().parent_path().parent_path().filename() == "contents" &&
            it->file_size() == size)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::cerr << "Usage: kestrin_two_devices KESTRIN MAKE_VAULT WORK RECIPE_A RECIPE_B A.script A.expected "
                     "B.script B.expected\n";
        return 2;
    }
    const std::string kestrin = argv[1];
    const std::string makeVault = argv[2];
    const fs::path work = fs::absolute(argv[3]);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    fs::create_directories(work);
    const fs::path cloud = work / "cloud";
    const fs::path deviceA = work / "device-a";
    const fs::path deviceB = work / "device-b";
    setenv("KESTRIN_CLOUD", cloud.c_str(), 1);

    if (!setUpDevice(makeVault, deviceA, argv[4]) || !setUpDevice(makeVault, deviceB, argv[5])) return 1;
    if (!runScript(kestrin, deviceA, argv[6], argv[7], work / "screens-a", "")) return 1;

    const auto published = automaticBackupsIn(deviceA / "Library" / "Ubiquity");
    if (published.size() != 1) {
        std::cerr << "device A published " << published.size() << " automatic backups in the cloud, expected 1\n";
        return 1;
    }
    if (!serviceKeepsContentOfSize(cloud, fs::file_size(published.front()))) {
        std::cerr << "device A's automatic backup did not reach the shared cloud folder\n";
        return 1;
    }
    // Another app hands the file over from a folder of its own.
    const fs::path handed = work / "handed" / published.front().filename();
    fs::create_directories(handed.parent_path());
    fs::copy_file(published.front(), handed);
    const fs::path scriptB = work / fs::path(argv[8]).filename();
    std::ofstream(scriptB, std::ios::binary) << ScriptRun::replaceAll(ScriptRun::readText(argv[8]), kPlaceholder, handed.string());
    if (!runScript(kestrin, deviceB, scriptB, argv[9], work / "screens-b", handed.string())) return 1;
    if (fs::exists(handed)) {
        std::cout << "two devices: 2 runs passed\n";
        return 0;
    }
    std::cerr << "the handed file was taken from the app that handed it\n";
    return 1;
}
