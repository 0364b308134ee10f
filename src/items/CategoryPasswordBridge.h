#pragma once

#include <memory>
#include <string>

#include "store/PasswordClassCategory.h"

namespace kestrin {

class CategoryInteractionController;

// Lets the category password slot work on the current category: it offers a
// category interaction controller through the slot's category interface.
class CategoryPasswordBridge : public PasswordClassCategory::Category {
public:
    explicit CategoryPasswordBridge(std::shared_ptr<CategoryInteractionController> category)
        : category_(std::move(category)) {}

    // Makes the slot find the current category of the item model (none for
    // a smart view or when nothing is current). Called when the current-
    // category holder is created.
    static void install();

    std::shared_ptr<CATEGORY> categoryRecord() const override;
    void changesOccuredImpactingCatContent(bool impactingContent) override;
    bool authenticatePassword(const std::string& password) override;
    bool commitChangesWithChangeNotification(bool notify) override;

private:
    std::shared_ptr<CategoryInteractionController> category_;
};

}  // namespace kestrin
