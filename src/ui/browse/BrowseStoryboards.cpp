/*
 * Wires the browsing screens into the app at start-up: scene factories go into the storyboard
 * registry, and callbacks go to the editor, the category data source and the viewer. The factories
 * run later, when a storyboard instantiates a scene, so registration creates no screen. It has to
 * run before the first such instantiation.
 */
#include "ui/browse/BrowseStoryboards.h"

#include "browser/PasswordGeneratorManager.h"
#include "browser/WebSitesCardCreationAutoCompletionManager.h"
#include "items/ItemInterationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/browse/CategoryListViewController.h"
#include "ui/browse/CategorySectionController.h"
#include "ui/browse/DetailViewSectionModel.h"
#include "ui/browse/FavoriteMultipleSelectorController.h"
#include "ui/browse/ItemCollectionViewController.h"
#include "ui/browse/ItemListViewController.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/SearchViewController.h"
#include "ui/browse/ViewerCardViews.h"
#include "ui/browse/XibController.h"
#include "ui/edit/CreateNewCardViewController.h"
#include "ui/edit/EditCellProposalSources.h"
#include "ui/edit/ItemTemplateStructure.h"

namespace kestrin {

namespace {

// The editor reads the card templates' structure from their layouts, and
// proposes generated passwords and web-site templates.
void installEditorServices() {
    // The structure comes from the item's own layout: its name selects the layout, which is filled
    // with the item's data before being read. An item without a layout name, or a name that yields
    // no layout, answers an empty Value.
    ItemTemplateStructure::setReader([](const std::shared_ptr<ItemInterationController>& item) {
        auto name = item->XIBName();
        auto xib = name ? XibController::initWithNibNameForExport(*name) : nullptr;
        if (!xib) return platform::Value();
        xib->initDataContentWithItemIC(item);
        return xib->xibStructure();
    });
    // The three sources are filled in first and then moved into install together, so the editor
    // never holds a partly filled set.
    EditCellProposalSources::Sources sources;
    sources.generatePassword = [] { return PasswordGeneratorManager::generatePassword(); };
    sources.webSiteNames = [](const std::string& text, size_t count) {
        return WebSitesCardCreationAutoCompletionManager::templatesNamesMatchingWith(text, static_cast<int64_t>(count));
    };
    sources.webSiteInfo = [](const std::string& title) {
        return platform::Value(WebSitesCardCreationAutoCompletionManager::templateNeededInfoForCreationWithName(title));
    };
    EditCellProposalSources::install(std::move(sources));
}

}  // namespace

void BrowseStoryboards::registerStoryboards() {
    using platform::UIStoryboard;
    const char* main = "KestrinMainStoryboard";
    UIStoryboard::registerScene(main, MultipleItemViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<MultipleItemViewController>(); });
    UIStoryboard::registerScene(main, ItemListViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ItemListViewController>(); });
    // This selector goes under the card creation storyboard instead of the main one, so it must be
    // instantiated from there.
    UIStoryboard::registerScene(CreateNewCardViewController::kStoryboardName,
                                FavoriteMultipleSelectorController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<FavoriteMultipleSelectorController>(); });
    CategoryListViewController::registerStoryboard();
    CategorySectionController::registerStoryboard();
    SearchViewController::registerStoryboard();
    ItemCollectionViewController::registerStoryboard();
    installEditorServices();
    DetailViewSectionModel::registerAsDetailSectionBuilder();
    ViewerCardViews::install();
}

}  // namespace kestrin
