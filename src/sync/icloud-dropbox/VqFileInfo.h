#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace kestrin {

// What a file event carries: one file or folder, on the device or in the app
// folder. Times compare equal within a millisecond (the service keeps whole
// milliseconds).
class VqFileInfo {
public:
    virtual ~VqFileInfo() = default;
    // Local: the absolute path; app folder: the store-relative path with its
    // case restored ("/" for the root).
    virtual std::optional<std::string> path() const = 0;
    virtual bool isDirectory() const = 0;
    virtual std::optional<platform::Date> lastModified() const = 0;
    virtual int64_t size() const = 0;
    // The file is present in the store / bringing it in failed.
    virtual void postDownloadedNotification() const {}
    virtual void postDownloadingErrorNotification() const {}

    // Whether two modification times are the same to the millisecond.
    static bool sameTime(const std::optional<platform::Date>& a, const std::optional<platform::Date>& b);
};

}  // namespace kestrin
