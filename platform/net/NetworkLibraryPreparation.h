#pragma once

#include <thread>

namespace platform {

// Loads the network library on a thread of its own while the app starts: the
// first request then finds it loaded, or waits only for what is left, rather
// than loading it on the thread that sends it. Joins the thread when it goes,
// so make it where the app's run ends: the process never ends while the
// library is being loaded.
class NetworkLibraryPreparation {
public:
    NetworkLibraryPreparation();
    ~NetworkLibraryPreparation();
    NetworkLibraryPreparation(const NetworkLibraryPreparation&) = delete;
    NetworkLibraryPreparation& operator=(const NetworkLibraryPreparation&) = delete;

private:
    std::thread worker_;
};

}  // namespace platform
