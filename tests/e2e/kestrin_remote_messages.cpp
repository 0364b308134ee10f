// Runs kestrin twice on a device set up by kestrin_make_vault, with the
// maker's message document served by a local HTTP server whose address is in
// the device's settings, and compares what each run prints with its expected
// text. The first run unlocks (the message's alert shows once), locks and
// unlocks again; the second run unlocks again: no alert in either.
//   kestrin_remote_messages KESTRIN MAKE_VAULT RUN1.script RUN1.expected RUN2.script RUN2.expected
// The device folder is KESTRIN_HOME; a mismatch leaves <name>.actual in the
// working folder. The screens after "advance 2" are not compared (see below).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/support/ScriptRun.h"

namespace {

constexpr const char* kPath = "/vi3radevaz/internal_messages/kestrin.json";
// The address setting of the app (RemoteMessagingManager::kJSONURLKey).
constexpr const char* kURLKey = "KestrinRemoteMessagesURL";

constexpr const char* kDocument = R"({
  "lastAppStoreBuildAvailable": "1",
  "alert": {"sendAlertToUsers": true, "id": 3, "url": "https://example.com/whats-new",
            "localizedInfo": {"en": {"title": "What's new", "description": "Backups are faster now.",
                                     "cancelButton": "OK", "urlButton": "Read more"}}}
})";

using kestrin::test::ScriptRun;

// The screen printed after each "advance 2" (the door opening after an unlock)
// is left out of the comparison: the document may land while the door opens
// or only at the "idle" that follows, as the local server's thread decides.
std::string withoutRacyScreens(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    std::string line;
    bool skipping = false;
    while (std::getline(in, line)) {
        if (line.rfind("> ", 0) == 0) skipping = line == "> advance 2";
        if (!skipping || line == "> advance 2") out += line + "\n";
    }
    return out;
}

bool runScript(const std::string& kestrin, const std::filesystem::path& script, const std::filesystem::path& expected) {
    return ScriptRun::runAndCompare(kestrin, script, expected, "", nullptr, withoutRacyScreens);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "Usage: kestrin_remote_messages KESTRIN MAKE_VAULT RUN1.script RUN1.expected RUN2.script RUN2.expected\n";
        return 2;
    }
    if (!std::getenv("KESTRIN_HOME")) {
        std::cerr << "kestrin_remote_messages: KESTRIN_HOME names the device folder\n";
        return 2;
    }
    kestrin::test::LocalHTTPServer server([](const kestrin::test::LocalHTTPServer::Request& request) {
        kestrin::test::LocalHTTPServer::Response response;
        if (request.path != kPath) {
            response.status = 404;
            return response;
        }
        response.headers["Content-Type"] = "application/json";
        response.body = kDocument;
        return response;
    });
    if (!server.isRunning()) {
        std::cerr << "kestrin_remote_messages: the local server did not start\n";
        return 1;
    }

    std::error_code ignored;
    std::filesystem::remove_all(std::getenv("KESTRIN_HOME"), ignored);
    std::string setupOutput;
    if (ScriptRun::runCommandLine(ScriptRun::shellQuoted(argv[2]) + " 2>&1", &setupOutput) != 0) {
        std::cerr << "the device could not be set up:\n" << setupOutput;
        return 1;
    }
    // The device's settings point the app at the local server.
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(server.url(kPath)), kURLKey);
    if (!defaults->synchronize()) {
        std::cerr << "kestrin_remote_messages: the device's settings could not be written\n";
        return 1;
    }

    if (!runScript(argv[1], argv[3], argv[4])) return 1;
    if (!runScript(argv[1], argv[5], argv[6])) return 1;
    // Each launch and each unlock asked for the document: two launches, three unlocks.
    const int asked = server.requestCount(kPath);
    if (asked != 5) {
        std::cerr << "the document was asked for " << asked << " times, expected 5\n";
        return 1;
    }
    std::cout << "remote messages: 2 runs passed\n";
    return 0;
}
