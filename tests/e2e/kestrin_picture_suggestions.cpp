// Runs kestrin on a device set up by kestrin_make_vault, with the picture
// search service and its picture hosts served by a local HTTP server whose
// address is in the device's settings, and compares what the run prints with
// the expected text. The script makes a category and opens its picture
// choice twice: without a title (no suggestions asked for) and titled
// "Garden" (the suggestions of "Garden icon").
//   kestrin_picture_suggestions KESTRIN MAKE_VAULT RECIPE SCRIPT EXPECTED SCREENSHOTS
// The device folder is KESTRIN_HOME; a mismatch leaves <name>.actual in the
// working folder.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIColor.h"
#include "tests/support/ScriptRun.h"
#include "tests/ui/pictures/ImageSearchServer.h"

namespace {

using kestrin::test::ImageSearchServer;
using kestrin::test::ScriptRun;

// A plain picture of the given colour, as a picture host would serve it.
std::optional<platform::Bytes> picture(const platform::UIColor& colour) {
    auto context = platform::CGContext::createBitmap(120, 120);
    context->setFillColor(colour);
    context->fillRect({{0, 0}, {120, 120}});
    context->setFillColor(platform::UIColor::whiteColor());
    context->fillRect({{30, 30}, {60, 60}});
    return platform::ImageEncoder::png(*context->makeImage());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "Usage: kestrin_picture_suggestions KESTRIN MAKE_VAULT RECIPE SCRIPT EXPECTED SCREENSHOTS\n";
        return 2;
    }
    if (!std::getenv("KESTRIN_HOME")) {
        std::cerr << "kestrin_picture_suggestions: KESTRIN_HOME names the device folder\n";
        return 2;
    }
    std::error_code ignored;
    std::filesystem::remove_all(std::getenv("KESTRIN_HOME"), ignored);
    std::string setupOutput;
    if (ScriptRun::runCommandLine(ScriptRun::shellQuoted(argv[2]) + " --recipe " + ScriptRun::shellQuoted(argv[3]) + " 2>&1", &setupOutput) != 0) {
        std::cerr << "the device could not be set up:\n" << setupOutput;
        return 1;
    }

    // The server writes its address into the device's settings.
    ImageSearchServer server;
    if (!server.started()) {
        std::cerr << "kestrin_picture_suggestions: the local server did not start\n";
        return 1;
    }
    const std::vector<std::pair<std::string, platform::UIColor>> pictures = {
        {"leaf.png", platform::UIColor::greenColor()},
        {"pot.png", platform::UIColor::redColor()},
        {"rake.png", platform::UIColor::blueColor()},
    };
    nlohmann::json result = nlohmann::json::array();
    for (const auto& [name, colour] : pictures) {
        const auto png = picture(colour);
        if (!png) {
            std::cerr << "kestrin_picture_suggestions: a picture could not be drawn\n";
            return 1;
        }
        server.servePicture(name, *png);
        result.push_back(server.item(name, 120, 120));
    }
    server.answerSearchWithResult("Garden icon", result);
    if (!platform::NSUserDefaults::standardUserDefaults()->synchronize()) {
        std::cerr << "kestrin_picture_suggestions: the device's settings could not be written\n";
        return 1;
    }

    const std::string arguments = "--screenshots " + ScriptRun::shellQuoted(argv[6]);
    if (!ScriptRun::runAndCompare(argv[1], argv[4], argv[5], arguments, nullptr, nullptr)) return 1;

    // One search, for the titled category only, and its pictures fetched.
    const auto requests = server.requests();
    int searches = 0;
    for (const auto& request : requests) {
        if (request.rfind("search:", 0) != 0) continue;
        ++searches;
        if (request != "search:Garden icon") {
            std::cerr << "an unexpected search was made: " << request << "\n";
            return 1;
        }
    }
    if (searches != 1) {
        std::cerr << "the suggestions were searched " << searches << " times, expected once\n";
        return 1;
    }
    for (const auto& [name, colour] : pictures) {
        if (std::find(requests.begin(), requests.end(), "picture:" + name) == requests.end()) {
            std::cerr << "the suggested picture " << name << " was not fetched\n";
            return 1;
        }
    }
    std::cout << "picture suggestions: passed\n";
    return 0;
}
