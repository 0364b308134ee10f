/*
 * Connects the MissingThumbnails interface to ThumbnailCardManager, so that callers depend only on
 * the abstract type and can be given another implementation.
 */
#include "shell/MissingThumbnails.h"

#include "ui/browse/ThumbnailCardManager.h"

namespace kestrin {

namespace {

class AppMissingThumbnails final : public MissingThumbnails {
public:
    // Nothing is cached here: each call asks for the list of items again and returns its size.
    size_t countItemsMissingThumbnails() override { return ThumbnailCardManager::itemMissingThumbnails().items.size(); }
    void generateMissingThumbnails(std::function<void(double)> progress,
                                   std::function<void(bool)> completion) override {
        ThumbnailCardManager::regenerateMissingThumbnailsWithProgress(std::move(progress), std::move(completion));
    }
};

}  // namespace

std::shared_ptr<MissingThumbnails> MissingThumbnails::makeForApp() { return std::make_shared<AppMissingThumbnails>(); }

}  // namespace kestrin
