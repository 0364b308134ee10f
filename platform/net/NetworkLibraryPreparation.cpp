#include "platform/net/NetworkLibraryPreparation.h"

#include "platform/net/CurlLibrary.h"

namespace platform {

// A library that cannot be loaded is reported by the request that needs it.
NetworkLibraryPreparation::NetworkLibraryPreparation() : worker_([] { (void)CurlLibrary::shared(); }) {}

NetworkLibraryPreparation::~NetworkLibraryPreparation() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace platform
