#pragma once

#include <filesystem>
#include <string>

namespace kestrin::test {

// The program an end-to-end device runs when it is started as `make run`
// starts the app: a launcher in the working folder that hands its arguments
// to scripts/run-app over a build folder, which starts the sharing backend
// on a free loopback port beside the app (KESTRIN_BACKEND_URL is cleared here
// so that it does). Answers the launcher's path, empty (said on the error
// output) when it could not be written.
class RunAppLauncher {
public:
    static std::filesystem::path write(const std::filesystem::path& work, const std::string& runApp,
                                       const std::string& build);
};

}  // namespace kestrin::test
