#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/PasswordCheckerStrength.h"
#include "items/ItemInterationController.h"
#include "items/ItemICFactory.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIColor.h"
#include "tests/items/ItemCommitFixture.h"

namespace kestrin::test {

// The items fixture's vault with helpers that add committed web logins and
// files; items rate their passwords with the password tools, as in the app.
class BrowseItemsTest : public ItemCommitTest {
protected:
    void SetUp() override {
        ItemCommitTest::SetUp();
        PasswordCheckerStrength::install();
    }
    void TearDown() override {
        PasswordStrength::setShared(nullptr);
        ItemCommitTest::TearDown();
    }

    struct Login {
        std::string title;
        std::optional<std::string> login = std::nullopt;
        std::optional<std::string> password = std::nullopt;
        std::optional<std::string> url = std::nullopt;
    };

    // A committed web login of the fixture's category; null (test failed) when it could not be made.
    static std::shared_ptr<ItemInterationController> addLogin(const Login& login,
                                                              const std::string& templateID = kWebLoginTemplate) {
        auto item = newItem(templateID);
        EXPECT_TRUE(item);
        if (!item) return nullptr;
        EXPECT_TRUE(item->setTitle(login.title));
        if (login.login) {
            EXPECT_TRUE(item->setValueForFieldName(*login.login, "Username"));
        }
        if (login.password) {
            EXPECT_TRUE(item->setValueForFieldName(*login.password, "Password"));
        }
        if (login.url) {
            EXPECT_TRUE(item->setValueForFieldName(*login.url, "Url"));
        }
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }

    // A committed file item (its kind follows the name's extension).
    std::shared_ptr<ItemInterationController> addFile(const std::string& name, const std::string& content) {
        auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile(name, content), name, categoryIC());
        EXPECT_TRUE(item);
        if (!item) return nullptr;
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }

    // The bytes of a small red PNG picture.
    static std::string pictureBytes() {
        auto context = platform::CGContext::createBitmap(40, 30);
        context->setFillColor(platform::UIColor::redColor());
        context->fillRect({{0, 0}, {40, 30}});
        auto bytes = platform::ImageEncoder::png(*context->makeImage());
        return std::string(bytes->begin(), bytes->end());
    }

    static std::vector<std::shared_ptr<ItemInterationController>> addLogins(const std::vector<Login>& logins) {
        std::vector<std::shared_ptr<ItemInterationController>> items;
        for (const auto& login : logins) items.push_back(addLogin(login));
        return items;
    }
};

}  // namespace kestrin::test
