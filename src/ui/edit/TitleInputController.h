#pragma once

#include <memory>

#include "ui/edit/CustomInputFieldController.h"

namespace kestrin {

class ItemInterationController;

// A card view bound to the item's title rather than to a field.
class TitleInputController : public CustomInputFieldController {
public:
    static constexpr const char* kTitlePlaceholder = "Item Title";

    TitleInputController(const std::shared_ptr<platform::UIView>& view, std::shared_ptr<ItemInterationController> itemIC);

    const std::shared_ptr<ItemInterationController>& itemIC() const { return itemIC_; }
    // The title into the text field, with the localised "Item Title" as placeholder.
    void loadData() override;
    // The central view's text becomes the title; a title that cannot be
    // encrypted is refused and the stored one kept.
    void saveData() override;
    // Black text for YES, white for NO.
    void setFontColorForMode(bool editMode) override;

private:
    std::shared_ptr<ItemInterationController> itemIC_;
};

}  // namespace kestrin
