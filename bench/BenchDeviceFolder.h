#pragma once

// A fresh simulated device in a temporary folder of its own: the device and
// cloud folders point into it, the user defaults start empty and this thread
// is the main one. The folder is removed when the object goes, after
// whatever its owner closed first.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"

namespace kestrin::bench {

class BenchDeviceFolder {
public:
    // `tag` goes into the folder's name ("kestrin-bench-<tag>XXXXXX").
    explicit BenchDeviceFolder(const std::string& tag) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("kestrin-bench-" + tag + "XXXXXX")).string();
        root = ::mkdtemp(pattern.data());
        platform::DeviceFolder::setHome(root / "device");
        platform::DeviceFolder::setCloud(root / "cloud");
        platform::NSUserDefaults::resetSharedInstances();
        platform::MainRunLoop::makeCurrentThreadMain();
    }
    ~BenchDeviceFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    BenchDeviceFolder(const BenchDeviceFolder&) = delete;
    BenchDeviceFolder& operator=(const BenchDeviceFolder&) = delete;

    std::filesystem::path root;
};

}  // namespace kestrin::bench
