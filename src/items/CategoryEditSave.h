#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {
class UIImage;
}

namespace kestrin {

class CategoryInteractionController;
class ContextObject;
class CurrentCategoryManager;

// The save of the category editor: writes the editor's values into the
// category, moves it (with its items) when the chosen store is another one,
// and commits it with change notification. A move that fails is reported:
// the category stays in its store, committed there, and the completion gets
// NO with the error, never a success. Main thread only.
class CategoryEditSave {
public:
    static constexpr const char* kErrorDomain = "CategoryEditSaveErrorDomain";
    enum ErrorCode : long { kMoveFailed = 1, kCommitFailed = 2, kNoCategory = 3 };
    // The long description written for a category of the configuration store.
    static constexpr const char* kCategoryIDFormat = "Category ID : %@";

    struct Values {
        std::string backgroundName;
        // At most one of the two is set.
        std::optional<std::string> iconName;
        std::shared_ptr<platform::UIImage> iconImage;
        bool doubleProtected = false;
        std::string name;
        std::string description;
        // The help text; ignored for a category of the configuration store.
        std::string longDescription;
    };

    // Told once, with the category as it now is (the moved one after a move).
    using Completion = std::function<void(bool saved, std::shared_ptr<CategoryInteractionController> category,
                                          const platform::Error& error)>;
    // How a category is moved to another store; the item model's move by default (tests replace it).
    using Mover = std::function<void(CategoryInteractionController& category,
                                     const std::shared_ptr<ContextObject>& target,
                                     const std::function<void(bool moved,
                                                              std::shared_ptr<CategoryInteractionController>)>& done)>;

    // "Category ID : <identifier>".
    static std::string categoryIDText(const std::string& categoryID);
    // Writes, moves when `selectedContext` is another store (null stands for
    // the main local store) and commits. The background of the category
    // current in `current` (not null) follows it; a moved category becomes
    // current there.
    static void saveWithCompletion(const std::shared_ptr<CategoryInteractionController>& category,
                                   const Values& values, std::shared_ptr<ContextObject> selectedContext,
                                   std::shared_ptr<CurrentCategoryManager> current, const Completion& completion);
    static void setMover(Mover mover);
    // Where the background of the current category goes after each save (the
    // preferences the app shares with its extension, set by the app's shell);
    // none by default.
    using BackgroundHandOver = std::function<void(const std::string& backgroundName)>;
    static void setBackgroundHandOver(BackgroundHandOver handOver);

private:
    static void moveAndCommit(const std::shared_ptr<CategoryInteractionController>& category,
                              const std::shared_ptr<ContextObject>& target, CurrentCategoryManager& current,
                              const Completion& completion);
};

}  // namespace kestrin
