#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "items/ItemInterationController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIWindow.h"
#include "tests/items/ItemsFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/browse/XibController.h"
#include "ui/edit/EditCellProposalSources.h"
#include "ui/edit/EditTableViewCell.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/edit/ItemEditTableViewController.h"
#include "ui/edit/ItemTemplateStructure.h"

namespace kestrin::test {

// The item editor over an unlocked vault with the seeded templates, in a key
// window that the terminal front end reads and drives; the card templates'
// structure comes from the shipped layouts, and the proposal sources answer
// known values ("Pw-1", "Pw-2", ... for passwords).
class ItemEditTest : public BrowseWindowBase<ItemsTest> {
protected:
    void SetUp() override {
        BrowseWindowBase<ItemsTest>::SetUp();
        ItemEditTableViewController::registerStoryboard();
        ItemDetailTableViewController::registerStoryboard();
        ItemTemplateStructure::setReader([](const std::shared_ptr<ItemInterationController>& item) {
            auto name = item->XIBName();
            auto xib = name ? XibController::initWithNibNameForExport(*name) : nullptr;
            if (!xib) return platform::Value();
            xib->initDataContentWithItemIC(item);
            return xib->xibStructure();
        });
        EditCellProposalSources::Sources sources;
        sources.generatePassword = [this] { return "Pw-" + std::to_string(++passwordsMade); };
        sources.webSiteNames = [](const std::string& text, size_t) {
            if (text.empty() || std::string("example").rfind(text, 0) != 0) return std::vector<std::string>{};
            return std::vector<std::string>{"Example"};
        };
        sources.webSiteInfo = [](const std::string& title) {
            platform::Value info;
            if (title != "Example") return info;
            info.set("title", "Example");
            // An icon the shipped artwork holds.
            info.set("icon", "IconCategory_Computer.png");
            info.set("url", "https://www.example.com");
            return info;
        };
        EditCellProposalSources::install(std::move(sources));
    }
    void TearDown() override {
        editor.reset();
        navigation.reset();
        EditCellProposalSources::install({});
        ItemTemplateStructure::setReader({});
        BrowseWindowBase<ItemsTest>::TearDown();
    }

    // The editor of a new item of the template, in the local category, as the
    // creation flow shows it (top of a navigation controller).
    void openCreation(const std::string& templateID) {
        editor = std::make_shared<ItemEditTableViewController>();
        editor->setTemplaceIC(templateIC(templateID));
        editor->setCreationContext({categoryIC(), {}});
        navigation = std::make_shared<platform::UINavigationController>(editor);
        show(navigation);
    }

    // The item's detail in a navigation controller, then the detail's "Edit".
    void openEditing(const std::shared_ptr<ItemInterationController>& item) {
        auto detail = std::make_shared<ItemDetailTableViewController>();
        detail->setItemIC(item);
        navigation = std::make_shared<platform::UINavigationController>(detail);
        show(navigation);
        editor = ItemEditTableViewController::openEditorForItem(item, categoryIC(), detail);
        settle(1);
    }

    // A committed web login with the values given (title "Shop").
    std::shared_ptr<ItemInterationController> savedWebLogin(const std::string& user, const std::string& password,
                                                            const std::string& url) {
        auto item = newItem(kWebLoginTemplate);
        EXPECT_TRUE(item->setTitle(std::string("Shop")));
        EXPECT_TRUE(item->setValueForFieldName(user, "Username"));
        EXPECT_TRUE(item->setValueForFieldName(password, "Password"));
        EXPECT_TRUE(item->setValueForFieldName(url, "Url"));
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }

    std::shared_ptr<platform::UITableView> table() { return editor->tableView(); }

    // The position of the field row of that stored name.
    platform::NSIndexPath pathOfField(const std::string& fieldName) {
        const auto& model = editor->rowModel();
        for (long section = 0; section < model.numberOfSections(); ++section)
            for (long row = 0; row < model.numberOfRowsInSection(section); ++row) {
                const auto path = platform::NSIndexPath::indexPathForRow(row, section);
                if (model.rowAt(path)->fieldName == fieldName) return path;
            }
        ADD_FAILURE() << "no row for " << fieldName;
        return {};
    }

    std::shared_ptr<EditTableViewCell> fieldCell(const std::string& fieldName) {
        const auto path = pathOfField(fieldName);
        table()->scrollToRowAtIndexPath(path, platform::UITableViewScrollPosition::Middle, false);
        settle();
        return std::dynamic_pointer_cast<EditTableViewCell>(table()->cellForRowAtIndexPath(path));
    }

    // Focuses the field (a tap in it, as a person would) and types the text.
    void typeInto(const std::string& fieldName, const std::string& text) {
        auto cell = fieldCell(fieldName);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(cell->fieldValue()->becomeFirstResponder());
        settle();
        runCommand("type " + text, 0);
    }

    void clearField(const std::string& fieldName) {
        auto cell = fieldCell(fieldName);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(cell->fieldValue()->becomeFirstResponder());
        settle();
        runCommand("clear", 0);
    }

    // The window's focused text field, or null.
    std::shared_ptr<platform::UITextField> focusedField() {
        return std::dynamic_pointer_cast<platform::UITextField>(window->firstResponder());
    }

    // Writes the window as "screenshots/ui-edit/<file>" (the focused field's
    // proposal bar shows on the keyboard's top edge).
    std::filesystem::path writeEditPicture(const std::string& file) {
        window->layoutIfNeeded();
        const std::filesystem::path folder = screenshotsFolder() / "ui-edit";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
        return folder / file;
    }

    int passwordsMade = 0;
    std::shared_ptr<ItemEditTableViewController> editor;
    std::shared_ptr<platform::UINavigationController> navigation;
};

}  // namespace kestrin::test
