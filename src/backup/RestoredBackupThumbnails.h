#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace kestrin {

class ITEM;

// The drawing of thumbnails for items a restored backup brought in. The
// drawing itself belongs to the screens, which the backup code must not
// include: the shell installs the real generator at start-up.
class RestoredBackupThumbnails {
public:
    using Items = std::vector<std::shared_ptr<ITEM>>;
    // Fraction done, 0 to 1, on the main thread.
    using Progress = std::function<void(double)>;
    // YES when every item was drawn, NO when the vault locked first; main thread.
    using Completion = std::function<void(bool)>;
    using Generator = std::function<void(const Items&, Progress, Completion)>;

    // Null removes the generator.
    static void setGenerator(Generator generator);

    // Hands the items to the generator. Without one nothing is drawn here
    // (missing thumbnails are drawn by the regeneration at unlock) and the
    // completion gets YES at once.
    static void generateThumbnailForItems(const Items& items, const Progress& progress, const Completion& completion);
};

}  // namespace kestrin
