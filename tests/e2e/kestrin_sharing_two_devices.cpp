// Secured sharing between two devices, as new users would use it, over a
// kestrin-backend started here on a loopback port (its address handed to
// the runs as the app's backend override):
//  1. A selects two items of its Work list, shares them with secured sharing
//     to a recipient completed from its address book, keeps the access key to
//     give in person and sees it as "ddd ddd".
//  2. The link is taken from the mail in the backend's outbox, the key from
//     A's screen.
//  3. B, locked, opens the link, unlocks, types the key, chooses a category
//     and finds both items in its list; on its next launch they are still
//     there, their cards drawn from their decrypted values.
//  4. A second pair of new devices does the same, B typing two wrong keys
//     first: each is refused with how many more wrong keys destroy the items,
//     each next key goes after a longer wait, and the right key imports.
//   kestrin_sharing_two_devices KESTRIN MAKE_VAULT WORK E2E_FOLDER
// WORK is emptied first; each step STEP runs E2E_FOLDER/sharing-STEP.script
// and compares what it prints with sharing-STEP.expected, the access key and
// the share's identifier masked. The pictures of every step are written in
// the working folder. A mismatch leaves <name>.actual in the working folder.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
#include <string>

#include "tests/support/PeerProcess.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/ScriptRun.h"

namespace fs = std::filesystem;

namespace {

using kestrin::test::ScriptDevice;
using kestrin::test::ScriptRun;

// What the backend prints once it answers.
constexpr const char* kListening = "listening ";
// The app's backend override (BackendAddress::kEnvironmentOverride).
constexpr const char* kBackendOverride = "KESTRIN_BACKEND_URL";
// The recipient A picks from its address book.
constexpr const char* kRecipient = "bob.stone@example.com";

// The access key (shown "ddd ddd", typed and echoed as six digits, drawn as
// six spaced digits) and the share's identifier in links are random.
std::string masked(const std::string& text) {
    static const std::regex spaced("\\b[0-9] [0-9] [0-9] [0-9] [0-9] [0-9]\\b");
    static const std::regex shown("\\b[0-9]{3} [0-9]{3}\\b");
    static const std::regex typed("\\b[0-9]{6}\\b");
    static const std::regex identifier("objectId=[A-Za-z0-9]+");
    std::string out = std::regex_replace(text, spaced, "<key>");
    out = std::regex_replace(out, shown, "<key>");
    out = std::regex_replace(out, typed, "<key>");
    return std::regex_replace(out, identifier, "objectId=<id>");
}

// A device with a vault made from a recipe (passcode 2468).
bool makeVault(const std::string& makeVault, const fs::path& home, const fs::path& recipe) {
    std::string output;
    const std::string command = "KESTRIN_HOME=" + ScriptRun::shellQuoted(home.string()) + " " +
                                ScriptRun::shellQuoted(makeVault) + " --recipe " +
                                ScriptRun::shellQuoted(recipe.string()) + " 2>&1";
    if (ScriptRun::runCommandLine(command, &output) == 0) return true;
    std::cerr << "the vault of " << home << " could not be made:\n" << output;
    return false;
}

// The access key A's screen showed after sending: its first "ddd ddd" row.
std::optional<std::string> shownKey(const fs::path& printed) {
    static const std::regex row("\\| 1\\. ([0-9]{3}) ([0-9]{3})\\n");
    std::smatch match;
    const std::string text = ScriptRun::readText(printed);
    if (!std::regex_search(text, match, row)) return std::nullopt;
    return match[1].str() + match[2].str();
}

// The app link of the one mail to `recipient` in the backend's outbox that
// is not of the share of `earlier`.
std::optional<std::string> mailedLink(const fs::path& outbox, const std::string& recipient,
                                      const std::optional<std::string>& earlier = std::nullopt) {
    static const std::regex link("kestrin://sharing/import\\?objectId=[A-Za-z0-9]+&mail=[^\\s\"'<>]+");
    std::optional<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(outbox, error)) {
        const std::string mail = ScriptRun::readText(entry.path());
        if (mail.find("To: <" + recipient + ">") == std::string::npos) continue;
        std::smatch match;
        if (!std::regex_search(mail, match, link)) return std::nullopt;
        if (earlier && match.str() == *earlier) continue;
        if (found) return std::nullopt;
        found = match.str();
    }
    return found;
}

// Another six-digit key than `key`: each digit moved on by `by`.
std::string otherKey(const std::string& key, int by) {
    std::string other = key;
    for (auto& digit : other) digit = static_cast<char>('0' + (digit - '0' + by) % 10);
    return other;
}

// A gives its Work items to a recipient; the access key A's screen showed
// and the link of the mail, or nothing (said on the error output).
std::optional<std::pair<std::string, std::string>> sendFrom(ScriptDevice& sender, const fs::path& outbox,
                                                            const std::optional<std::string>& earlier) {
    if (!sender.run("a-send")) return std::nullopt;
    const auto key = shownKey(sender.printed());
    const auto link = mailedLink(outbox, kRecipient, earlier);
    if (!key || !link) {
        std::cerr << (key ? "the outbox holds no single new mail with a link to " + std::string(kRecipient)
                          : std::string("A's screen showed no access key"))
                  << "\n";
        return std::nullopt;
    }
    return std::make_pair(*key, *link);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "Usage: kestrin_sharing_two_devices KESTRIN MAKE_VAULT WORK E2E_FOLDER\n";
        return 2;
    }
    const fs::path work = ScriptDevice::prepareWorkFolder(argv[3]);
    const fs::path e2e = argv[4];
    const fs::path backendCloud = work / "backend";
    kestrin::test::PeerProcess backend(KESTRIN_BACKEND_PROGRAM,
                                       {"--port", "0", "--cloud", backendCloud.string(), "--control"});
    const auto listening = backend.waitForLine(kListening);
    if (!listening) {
        std::cerr << "kestrin_sharing_two_devices: the backend did not start\n";
        return 1;
    }
    setenv(kBackendOverride, listening->substr(std::string(kListening).size()).c_str(), 1);

    ScriptDevice a(argv[1], work, e2e, work / "device-a", "sharing-", masked);
    ScriptDevice b(argv[1], work, e2e, work / "device-b", "sharing-", masked);
    ScriptDevice secondA(argv[1], work, e2e, work / "device-a2", "sharing-", masked);
    ScriptDevice secondB(argv[1], work, e2e, work / "device-b2", "sharing-", masked);
    for (auto* device : {&a, &secondA}) {
        if (!makeVault(argv[2], device->home(), e2e / "browse-grid.recipe")) return 1;
        // A's address book: the vCard file of its friends.
        std::error_code error;
        fs::create_directories(device->home() / "Contacts", error);
        fs::copy_file(e2e / "sharing-contacts.vcf", device->home() / "Contacts" / "friends.vcf", error);
        if (error) {
            std::cerr << "A's address book could not be written: " << error.message() << "\n";
            return 1;
        }
    }
    for (auto* device : {&b, &secondB})
        if (!makeVault(argv[2], device->home(), e2e / "sharing-b.recipe")) return 1;
    const fs::path outbox = backendCloud / "backend" / "outbox";

    // 1. A sends.
    const auto first = sendFrom(a, outbox, std::nullopt);
    if (!first) return 1;

    // 2. B receives.
    b.setPlaceholder("LINK", first->second);
    b.setPlaceholder("KEY", first->first);
    if (!b.run("b-receive") || !b.run("b-relaunch")) return 1;

    // 4. The second pair: two wrong keys, then the right one.
    const auto second = sendFrom(secondA, outbox, first->second);
    if (!second) return 1;
    secondB.setPlaceholder("LINK", second->second);
    secondB.setPlaceholder("KEY", second->first);
    secondB.setPlaceholder("WRONG1", otherKey(second->first, 1));
    secondB.setPlaceholder("WRONG2", otherKey(second->first, 2));
    if (!secondB.run("b-wrong-keys")) return 1;
    std::cout << "sharing: 5 runs passed\n";
    return 0;
}
