#pragma once

#include <filesystem>
#include <string>

#include "tests/support/LocalHTTPServer.h"

namespace kestrin::test {

// The page a simulated device's internet probe loads, served here on the
// loopback address, and the setting that points a device folder at it (as
// the device's owner would have it), so that no run reaches outside.
class InternetProbePage {
public:
    // What the page gives back: "ok", or nothing at all (a device that
    // cannot reach the internet although its network switch is on).
    enum class Answer { Page, Nothing };

    explicit InternetProbePage(Answer answer = Answer::Page);

    bool isRunning() const { return server_.isRunning(); }
    // Writes the probe's address into the settings of the device folder
    // `home`; false (said on the error output) when they cannot be written.
    bool pointDeviceAt(const std::filesystem::path& home) const;

private:
    LocalHTTPServer server_;
};

}  // namespace kestrin::test
