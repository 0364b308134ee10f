// Runs kestrin on a device whose web logins point at local web sites: one
// that asks for HTTP authentication, one that is down, one reached with
// https on its plain-http port and one whose page is too large. Each step's
// printed screens are compared with its expected text (the sites' ports
// masked):
//   sign-in   the browser opens the members' page, the credential dialog
//             shows, the user signs in through it and the page shows;
//   failures  each failing site says why, with Refresh usable;
//   quit      the app quits while the dialog is up, and must end within a
//             bound (a process still alive then fails the run).
//   kestrin_web_credentials KESTRIN MAKE_VAULT E2E_FOLDER WORK SCREENSHOTS

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/ReservedLoopbackPort.h"
#include "tests/support/ScriptDevice.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/web/WebTestServer.h"

namespace {

using kestrin::test::ReservedLoopbackPort;
using kestrin::test::ScriptDevice;
using kestrin::test::ScriptRun;
using kestrin::test::WebTestServer;

constexpr const char* kUser = "ann";
constexpr const char* kPassword = "Members-Pass-1";
// The longest the app may take to end after "quit", in real seconds.
constexpr double kQuitSeconds = 60;

WebTestServer::Response html(const std::string& body) {
    WebTestServer::Response response;
    response.headers["Content-Type"] = "text/html";
    response.body = body;
    return response;
}

WebTestServer::Response members(const WebTestServer::Request& request) {
    if (request.user == kUser && request.password == kPassword)
        return html("<title>Members</title><p>Welcome to the members' area, ann.</p>");
    auto denied = html("<title>Denied</title><p>Sign-in required.</p>");
    denied.status = 401;
    denied.basicRealm = "Members area";
    return denied;
}

WebTestServer::Response huge(const WebTestServer::Request&) {
    return html("<title>Huge</title><p>" + std::string(9u << 20, 'x') + "</p>");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "Usage: kestrin_web_credentials KESTRIN MAKE_VAULT E2E_FOLDER WORK SCREENSHOTS\n";
        return 2;
    }
    WebTestServer site(&members);
    WebTestServer big(&huge);
    if (!site.isRunning() || !big.isRunning()) {
        std::cerr << "kestrin_web_credentials: the local web sites did not start\n";
        return 1;
    }
    // A port held for the run where nothing listens: a server that is down.
    const ReservedLoopbackPort held;
    if (held.port() == 0) {
        std::cerr << "kestrin_web_credentials: no loopback port could be held\n";
        return 1;
    }
    const int downPort = held.port();
    const std::string down = "http://127.0.0.1:" + std::to_string(downPort) + "/login";
    const auto work = ScriptDevice::prepareWorkFolder(argv[4]);
    const auto home = work / "device";
    const std::filesystem::path screens = std::filesystem::absolute(argv[5]);
    std::error_code ignored;
    std::filesystem::remove_all(screens, ignored);
    std::filesystem::create_directories(screens);
    setenv("KESTRIN_HOME", home.c_str(), 1);

    const auto recipe = work / "logins.recipe";
    {
        std::ofstream out(recipe);
        out << "category Web\n"
            << "login Members area | ann | " << kPassword << " | " << site.url("/members") << "\n"
            << "login Down site | ann | Down-Pass-2 | " << down << "\n"
            << "login Secure site | ann | Secure-Pass-3 | https://127.0.0.1:" << site.port() << "/members\n"
            << "login Huge site | ann | Huge-Pass-4 | " << big.url("/page") << "\n"
            << "open\n";
    }
    std::string setupOutput;
    if (ScriptRun::runCommandLine(ScriptRun::shellQuoted(argv[2]) + " --recipe " + ScriptRun::shellQuoted(recipe.string()) +
                                      " 2>&1",
                                  &setupOutput) != 0) {
        std::cerr << "the device could not be set up:\n" << setupOutput;
        return 1;
    }

    const std::vector<int> ports = {site.port(), big.port(), downPort};
    auto maskPorts = [ports](std::string text) {
        for (int port : ports) text = ScriptRun::replaceAll(text, "127.0.0.1:" + std::to_string(port), "127.0.0.1:<port>");
        return text;
    };
    ScriptDevice device(argv[1], work, argv[3], home, "web-credentials-", maskPorts);
    device.setPlaceholder("SCREENS", screens.string());

    if (!device.run("sign-in")) return 1;
    int signedIn = 0;
    for (const auto& request : site.requests())
        if (request.user == kUser && request.password == kPassword) ++signedIn;
    if (signedIn != 1) {
        std::cerr << "the site received the dialog's credentials " << signedIn << " times, expected once\n";
        return 1;
    }

    if (!device.run("failures")) return 1;

    if (!device.start("quit")) return 1;
    if (!ScriptDevice::waitUntil([&] { return device.ended(); }, {device.endDescriptor()}, kQuitSeconds)) {
        std::cerr << "the app was still running " << kQuitSeconds << " s after it quit with the credential dialog up\n";
        return 1;  // the run is ended with the device
    }
    if (!device.finish()) return 1;
    std::cout << "web credentials: 3 runs passed\n";
    return 0;
}
