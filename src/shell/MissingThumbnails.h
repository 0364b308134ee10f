#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace kestrin {

// The thumbnails of items that have none yet, drawn before the vault opens
// and after an installation brings items in. Main thread.
class MissingThumbnails {
public:
    virtual ~MissingThumbnails() = default;

    // The number of items whose thumbnail is missing.
    virtual size_t countItemsMissingThumbnails() = 0;
    // Draws them, reporting progress from 0 to 1, then the success flag.
    virtual void generateMissingThumbnails(std::function<void(double)> progress,
                                           std::function<void(bool)> completion) = 0;

    // The app's own: the card drawings of the item lists.
    static std::shared_ptr<MissingThumbnails> makeForApp();
};

}  // namespace kestrin
