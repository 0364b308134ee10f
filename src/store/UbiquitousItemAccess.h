#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// What the store asks the cloud document container about one of its files:
// start a download, drop the local copy, read a cloud resource value. The
// synchronisation layer, which owns the container, registers the one in use
// at start-up; while none is registered the store knows only the local
// copies. Every member is callable from any thread.
class UbiquitousItemAccess {
public:
    // The cloud resource keys of an item.
    static constexpr const char* kDownloadingStatusKey = "NSURLUbiquitousItemDownloadingStatusKey";  // text
    static constexpr const char* kIsDownloadingKey = "NSURLUbiquitousItemIsDownloadingKey";          // boolean
    static constexpr const char* kIsUploadedKey = "NSURLUbiquitousItemIsUploadedKey";                // boolean
    static constexpr const char* kIsUploadingKey = "NSURLUbiquitousItemIsUploadingKey";              // boolean
    static constexpr const char* kHasUnresolvedConflictsKey = "NSURLUbiquitousItemHasUnresolvedConflictsKey";

    virtual ~UbiquitousItemAccess() = default;

    // Asks for the latest version of the file; it arrives in the background.
    // NO with the error when the container refuses.
    virtual bool startDownloading(const std::filesystem::path& url, platform::Error* error) = 0;
    // Drops the device's copy of the file; NO with the error when it cannot
    // (nothing is lost).
    virtual bool evict(const std::filesystem::path& url, platform::Error* error) = 0;
    // The value of one of the cloud resource keys above for the item; nothing
    // with the error when the item or the key cannot be read.
    virtual std::optional<platform::Value> resourceValue(const std::filesystem::path& url, const std::string& key,
                                                         platform::Error* error) const = 0;

    // The access in use (tests register their own); an empty pointer clears it.
    static void registerAccess(std::shared_ptr<UbiquitousItemAccess> access);
    static std::shared_ptr<UbiquitousItemAccess> registered();
};

}  // namespace kestrin
