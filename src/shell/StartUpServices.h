#pragma once

#include <memory>

namespace kestrin {

// The services the application delegate prepares at launch, before the
// first screen, in the order it calls them. Main thread.
class StartUpServices {
public:
    virtual ~StartUpServices() = default;

    virtual void initDefaultImageSearchEngine() = 0;
    // Fetches the maker's messages in the background; called once the first
    // screen is up rather than in order with the others.
    virtual void downloadRemoteMessages() = 0;
    virtual void setAppearanceDefaults() = 0;
    // Whether the caches of an older version still sit outside the shared
    // container, and their move.
    virtual bool needToMoveCachedFilesToSharedContainer() = 0;
    virtual void moveCacheFilesToSharedContainer() = 0;
    // The template packs offered at each launch: the common one and the
    // device country's.
    virtual void updateCategoriesLocalization() = 0;
    // Made at launch so that the pasteboard's observers are in place before
    // the first activation.
    virtual void startPasteboardManager() = 0;

    // The app's own: the image search, the maker's messages, the appearance,
    // the upgrade of the caches, the settings' template packs and pasteboard.
    static std::shared_ptr<StartUpServices> makeForApp();
};

}  // namespace kestrin
