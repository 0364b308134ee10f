#pragma once

#include <filesystem>

namespace kestrin {

// What the older synchronisation's file presenter reports about the
// container's category and item files. Every operation is optional.
class iCloudFilePresenterDelegate {
public:
    virtual ~iCloudFilePresenterDelegate() = default;

    // A category's "category-info.plist" changed, appeared or went.
    virtual void iCloudDidUpdateAtURL(const std::filesystem::path&) {}
    virtual void iCloudDidInsertAtURL(const std::filesystem::path&) {}
    virtual void iCloudDidDeleteAtURL(const std::filesystem::path&) {}
    virtual void iCloudCatNotCoordinatedUpdateAtURL(const std::filesystem::path&) {}
    // An item folder changed, appeared or went.
    virtual void iCloudItemDidUpdateAtURL(const std::filesystem::path&) {}
    virtual void iCloudItemDidInsertAtURL(const std::filesystem::path&) {}
    virtual void iCloudItemDidDeleteAtURL(const std::filesystem::path&) {}
};

}  // namespace kestrin
