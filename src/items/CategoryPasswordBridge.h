#pragma once

#include <memory>
#include <string>

#include "store/PasswordClassCategory.h"

namespace kestrin {

class CategoryInteractionController;
class CurrentCategoryManager;

// Lets the category password slot work on the current category: it offers a
// category interaction controller through the slot's category interface.
class CategoryPasswordBridge : public PasswordClassCategory::Category {
public:
    explicit CategoryPasswordBridge(std::shared_ptr<CategoryInteractionController> category)
        : category_(std::move(category)) {}

    // Makes the slot find the current category of `current` (none for a
    // smart view, when nothing is current or once `current` is gone). Called
    // when the process's current-category holder is created.
    static void install(std::weak_ptr<const CurrentCategoryManager> current);

    std::shared_ptr<CATEGORY> categoryRecord() const override;
    void changesOccuredImpactingCatContent(bool impactingContent) override;
    bool authenticatePassword(const std::string& password) override;
    bool commitChangesWithChangeNotification(bool notify) override;

private:
    std::shared_ptr<CategoryInteractionController> category_;
};

}  // namespace kestrin
