#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "items/ItemICFactory.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {

// The stores of CategoryViewsTest, with the means to fill a category with
// cards and a document and to read back what it holds.
class CategoryCardsTest : public CategoryViewsTest {
protected:
    // Commits into the category two cards, "First card" and "Second card",
    // and a file item "report.pdf" holding `document`.
    void addCardsAndDocument(const std::shared_ptr<CategoryInteractionController>& category,
                             const platform::Bytes& document) {
        for (const char* title : {"First card", "Second card"}) {
            auto card = ItemInterationController::createNewItemInterationControllerIntoCatIC(
                category, templateIC(kEmailTemplate));
            ASSERT_TRUE(card && card->setTitle(std::string(title)));
            ASSERT_TRUE(card->commitChangesWithChangeNotification(false));
        }
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("kestrin-cards-" + std::to_string(::getpid()) + ".pdf");
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, document));
        auto fileItem = ItemICFactory().createNewItemICWithFileURL(file, "report.pdf", category, true);
        ASSERT_TRUE(fileItem);
        ASSERT_TRUE(fileItem->commitChangesWithChangeNotification(false));
        std::filesystem::remove(file);
    }

    // The titles of the category's items, sorted.
    static std::vector<std::string> titles(const CategoryInteractionController& category) {
        std::vector<std::string> out;
        for (const auto& itemIC : category.itemICInCategory()) out.push_back(itemIC->title().value_or("?"));
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace kestrin::test
