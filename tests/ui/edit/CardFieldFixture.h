/*
 * Gives field-view tests an item, a card view and the means to join the two. A test puts a view on
 * the card, binds it to one of the item's fields by name, and may then take the binding through
 * the read-mode steps in their fixed order. SetUp makes a new item and a new card for each test,
 * so values and subviews do not carry over from one test to the next.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"
#include "store/ITEM.h"
#include "tests/items/ItemsFixture.h"
#include "ui/edit/ItemFieldViewInteractionController.h"

namespace kestrin::test {

// A web-login item of the seeded template (values "Username" and "Password"
// set, no icon) and a 540-point card view to put field views on.
class CardFieldTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        item = newItem(kWebLoginTemplate);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use item
        // without a null check.
        ASSERT_TRUE(item);
        // No icon: image buttons show their placeholders only in previews.
        item->item()->setdefaultIcon(std::nullopt);
        ASSERT_TRUE(item->setValueForFieldName(std::string("jdoe"), "Username"));
        ASSERT_TRUE(item->setValueForFieldName(std::string("s3cr"), "Password"));
        card = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {540, 340}});
    }

    std::shared_ptr<FieldInteractionController> field(const std::string& name) {
        return item->getFieldInteractionControllerForFieldName(name);
    }

    template <class View>
    std::shared_ptr<View> addView(long tag, const platform::CGRect& frame) {
        std::shared_ptr<View> view;
        // The button comes from a factory that takes no frame, so its frame is set afterwards. The
        // choice is made at compile time, so another View type only needs a constructor that takes
        // a frame.
        if constexpr (std::is_same_v<View, platform::UIButton>) {
            view = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
            view->setFrame(frame);
        } else {
            view = std::make_shared<View>(frame);
        }
        view->setTag(tag);
        card->addSubview(view);
        return view;
    }

    std::shared_ptr<platform::UILabel> addLabel(long tag, const platform::CGRect& frame, const std::string& text) {
        auto label = addView<platform::UILabel>(tag, frame);
        label->setText(text);
        return label;
    }

    std::shared_ptr<ItemFieldViewInteractionController> bind(const std::shared_ptr<platform::UIView>& view,
                                                             const std::string& fieldName) {
        // The field controller is looked up on the same item that is passed beside it, so the two
        // belong together.
        return ItemFieldViewInteractionController::ItemFieldViewInteractionControllerBaseOn(view, field(fieldName),
                                                                                            item);
    }

    // The card steps of a read-mode card: load, magnification 2, cover, read mode.
    static void showOnCard(ItemFieldViewInteractionController& controller) {
        controller.loadData();
        controller.improveGUIWithMagnification(2, false);
        controller.createActionButton();
        controller.setEditMode(false, false);
    }

    std::shared_ptr<ItemInterationController> item;
    std::shared_ptr<platform::UIView> card;
};

}  // namespace kestrin::test
