/*
 * Support for tests that load cards from nibs. The helpers put tagged views into a parent, and the
 * fixture registers such view trees under a nib name, creates web-login items and records the log.
 * A test usually registers a nib, loads it through XibController and finds its views again by tag,
 * so tags tie the builder to the checks. Nibs and loggers are registered process-wide, so TearDown
 * takes them out again.
 */
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"
#include "store/ITEM.h"
#include "tests/items/ItemsFixture.h"
#include "tests/support/RecordingLogger.h"
#include "ui/cards/CardView.h"
#include "ui/browse/XibController.h"
#include "ui/edit/ItemFieldViewInteractionController.h"

namespace kestrin::test {

// Views of test nibs.
template <class View>
inline std::shared_ptr<View> addNibView(platform::UIView& parent, long tag, const platform::CGRect& frame) {
    std::shared_ptr<View> view;
    // A button gets its type from the factory, which takes no frame, so the frame is set
    // afterwards.
    if constexpr (std::is_same_v<View, platform::UIButton>) {
        view = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        view->setFrame(frame);
    } else {
        view = std::make_shared<View>(frame);
    }
    view->setTag(tag);
    // Callers often ignore the returned pointer, so the parent has to hold the view. The order of
    // these calls is also the index tests use in subviews().
    parent.addSubview(view);
    return view;
}

inline std::shared_ptr<platform::UILabel> addNibLabel(platform::UIView& parent, long tag, const platform::CGRect& frame,
                                                   const std::optional<std::string>& text) {
    auto label = addNibView<platform::UILabel>(parent, tag, frame);
    // An empty optional and an empty string are different cases; the localisation tests use both.
    label->setText(text);
    return label;
}

// Card tests: items of the seeded templates, nibs registered by the test
// (removed again at the end) and the shipped layouts.
class XibControllerTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        logger = std::make_shared<RecordingLogger>();
        platform::DDLog::addLogger(logger);
    }
    void TearDown() override {
        platform::DDLog::removeLogger(logger);
        for (const auto& name : registered) platform::UINib::unregisterNib(name);
        ItemsTest::TearDown();
    }

    // A web-login item with a login and a password (not committed).
    std::shared_ptr<ItemInterationController> loginItem(const std::string& login = "jdoe",
                                                        const std::string& password = "s3cr") {
        auto item = newItem(kWebLoginTemplate);
        // ASSERT_TRUE needs a function returning void, so failure is recorded here and the helper
        // leaves by hand.
        EXPECT_TRUE(item);
        if (!item) return nullptr;
        EXPECT_TRUE(item->setValueForFieldName(login, "Username"));
        EXPECT_TRUE(item->setValueForFieldName(password, "Password"));
        return item;
    }

    // A web-login item whose document has that name (its document type follows).
    std::shared_ptr<ItemInterationController> documentItem(const std::string& fileName) {
        auto item = newItem(kWebLoginTemplate);
        EXPECT_TRUE(item && item->setFileName(fileName));
        return item;
    }

    using Builder = std::function<void(platform::UIView& root)>;
    // Registers a nib of that name: a 540 x 340 root filled by the builder.
    void registerNib(const std::string& name, Builder build) {
        registered.push_back(name);
        // The builder is copied into the closure because it runs when the nib is loaded, after
        // registerNib has returned; each load gets a new tree.
        platform::UINib::registerNib(name, [build](const std::shared_ptr<platform::UIResponder>&) {
            auto root = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {540, 340}});
            build(*root);
            return std::vector<std::shared_ptr<platform::UIView>>{root};
        });
    }

    template <class View>
    static std::shared_ptr<View> viewOf(XibController& controller, long tag) {
        // Gives null both when no view has the tag and when the view is of another kind. Nested
        // views are found too.
        return std::dynamic_pointer_cast<View>(controller.view()->viewWithTag(tag));
    }

    std::shared_ptr<RecordingLogger> logger;
    std::vector<std::string> registered;
};

}  // namespace kestrin::test
