// Runs kestrin on a device set up by kestrin_make_vault whose web login
// points at a local web site, and compares what the run prints with its
// expected text (the site's port masked). The run opens the login page from
// the item's detail, links the login and password fields, closes the
// browser, opens it again (both fields filled) and submits: the site must
// have received the item's login and password.
//   kestrin_web_login KESTRIN MAKE_VAULT SCRIPT EXPECTED SCREENSHOTS
// The device folder is KESTRIN_HOME; a mismatch leaves <name>.actual in the
// working folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/ScriptRun.h"
#include "tests/support/web/WebTestServer.h"

namespace {

using kestrin::test::ScriptRun;
using kestrin::test::WebTestServer;

constexpr const char* kLogin = "ann.shop";
// Submitted form-encoded: the quote as %27.
constexpr const char* kPassword = "Sh0p'pass";
constexpr const char* kSubmitted = "user=ann.shop&pw=Sh0p%27pass";

WebTestServer::Response site(const WebTestServer::Request& request) {
    WebTestServer::Response response;
    response.headers["Content-Type"] = "text/html";
    if (request.method == "POST" && request.body == kSubmitted) {
        response.body = "<title>Welcome</title><p>Welcome back to the shop, ann.shop.</p>";
    } else if (request.method == "POST") {
        response.body = "<title>Sign in failed</title><p>Wrong login or password.</p>";
    } else {
        response.body =
            "<title>Shop sign in</title><p>Sign in to your shop account</p>"
            "<form method=post action=/welcome><input name=user id=user placeholder='Shop login'>"
            "<input type=password name=pw placeholder='Shop password'><input type=submit value='Sign in'></form>";
    }
    return response;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "Usage: kestrin_web_login KESTRIN MAKE_VAULT SCRIPT EXPECTED SCREENSHOTS\n";
        return 2;
    }
    const char* home = std::getenv("KESTRIN_HOME");
    if (!home) {
        std::cerr << "kestrin_web_login: KESTRIN_HOME names the device folder\n";
        return 2;
    }
    WebTestServer server(&site);
    if (!server.isRunning()) {
        std::cerr << "kestrin_web_login: the local web site did not start\n";
        return 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    const std::filesystem::path recipe = std::filesystem::path(home).string() + "-web-login.recipe";
    {
        std::ofstream out(recipe);
        out << "category Shopping\n"
            << "login Web shop | " << kLogin << " | " << kPassword << " | " << server.url("/login") << "\n"
            << "open\n";
    }
    std::string setupOutput;
    if (ScriptRun::runCommandLine(ScriptRun::shellQuoted(argv[2]) + " --recipe " + ScriptRun::shellQuoted(recipe.string()) +
                                      " 2>&1",
                                  &setupOutput) != 0) {
        std::cerr << "the device could not be set up:\n" << setupOutput;
        return 1;
    }
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    auto maskPort = [address](const std::string& text) { return ScriptRun::replaceAll(text, address, "127.0.0.1:<port>"); };
    if (!ScriptRun::runAndCompare(argv[1], argv[3], argv[4], "--screenshots " + ScriptRun::shellQuoted(argv[5]),
                                  maskPort, nullptr))
        return 1;
    int submitted = 0;
    for (const auto& request : server.requests())
        if (request.method == "POST" && request.body == kSubmitted) ++submitted;
    if (submitted != 1) {
        std::cerr << "the site received the login and password " << submitted << " times, expected once\n";
        return 1;
    }
    std::cout << "web login: 1 run passed\n";
    return 0;
}
