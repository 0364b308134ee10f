/*
 * Writes the edited values into a category, moves it to the chosen store if it lives elsewhere,
 * commits it and reports the outcome. saveWithCompletion sets the values and settles the target
 * store; moveAndCommit does the rest. Two hooks shared by the whole process, the mover and the
 * background hand-over, are read at each save, so they have to be set beforehand to take effect.
 */
#include "items/CategoryEditSave.h"

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"

namespace kestrin {

namespace {

// Empty until setMover is called; moveAndCommit then uses the category's own
// changeContextToWithCompletion.
CategoryEditSave::Mover& mover() {
    static CategoryEditSave::Mover instance;
    return instance;
}

platform::Error error(long code, const std::string& text) {
    return platform::Error::withDescription(CategoryEditSave::kErrorDomain, code, text);
}

CategoryEditSave::BackgroundHandOver& backgroundHandOver() {
    static CategoryEditSave::BackgroundHandOver instance;
    return instance;
}

}  // namespace

void CategoryEditSave::setMover(Mover m) { mover() = std::move(m); }

void CategoryEditSave::setBackgroundHandOver(BackgroundHandOver handOver) { backgroundHandOver() = std::move(handOver); }

std::string CategoryEditSave::categoryIDText(const std::string& categoryID) {
    std::string text = kCategoryIDFormat;
    // Relies on the format holding "%@": without it find returns npos and replace throws.
    return text.replace(text.find("%@"), 2, categoryID);
}

void CategoryEditSave::saveWithCompletion(const std::shared_ptr<CategoryInteractionController>& category,
                                          const Values& values, std::shared_ptr<ContextObject> selectedContext,
                                          std::shared_ptr<CurrentCategoryManager> current,
                                          const Completion& completion) {
    platform::assertMainQueue();
    if (!category) {
        if (completion) completion(false, category, error(kNoCategory, platform::NSLocalizedString("There is no category to save.")));
        return;
    }
    category->setBackgroundForiPad(values.backgroundName);
    // A chosen icon name wins: the image is passed on only when there is no name.
    category->setIconWithNameOrImage(values.iconName, values.iconName ? nullptr : values.iconImage);
    category->setDoubleProtected(values.doubleProtected);
    category->setName(values.name);
    category->setDescription(values.description);
    // A config category gets the text with its ID here, and the long description from the values
    // is ignored.
    category->setLongDescription(category->isConfigCategory() ? categoryIDText(category->catID().value_or(""))
                                                              : values.longDescription);
    const auto& shown = current->category();
    // The shown category must have an ID at all, because two missing IDs would compare equal and
    // pass for the same category.
    if (shown && shown->catID() && shown->catID() == category->catID()) current->saveBackgroundForCatIC(category);
    // Called on every save, also when the category shown is a different one.
    if (backgroundHandOver()) backgroundHandOver()(current->backgroundImageName());
    if (selectedContext) {
        moveAndCommit(category, selectedContext, *current, completion);
        return;
    }
    // No store was chosen, so the default file store is fetched first. The closure holds the
    // category and the manager until the answer comes, as moveAndCommit takes the manager only by
    // reference.
    ContextObjectFactory::fileContextDefault([category, current, completion](std::shared_ptr<ContextObject> local) {
        moveAndCommit(category, local, *current, completion);
    });
}

void CategoryEditSave::moveAndCommit(const std::shared_ptr<CategoryInteractionController>& category,
                                     const std::shared_ptr<ContextObject>& target, CurrentCategoryManager& current,
                                     const Completion& completion) {
    // Also runs after a failed move: the edits are then committed in the old store, yet the
    // completion gets false with the move's error, which goes before any commit error.
    auto commit = [completion](bool, std::shared_ptr<CategoryInteractionController> result,
                               std::optional<platform::Error> moveError) {
        platform::Error failure;
        const bool committed = result && result->commitChangesWithChangeNotification(true, &failure);
        // Tested only after the commit, so the category is saved even when nobody waits for the
        // outcome.
        if (!completion) return;
        if (moveError) completion(false, result, *moveError);
        else if (!committed) completion(false, result, failure.domain.empty() ? error(kCommitFailed, platform::NSLocalizedString("The category could not be saved.")) : failure);
        else completion(true, result, {});
    };
    // Already in a store of that name: nothing to move.
    const auto own = category->context();
    // Stores are compared by name, so two context objects of one store count as the same. Without
    // a target the category is committed where it is.
    if (!target || (own && own->name() == target->name())) {
        commit(false, category, std::nullopt);
        return;
    }
    auto done = [category, commit](bool moved, std::shared_ptr<CategoryInteractionController> result) {
        if (moved && result) {
            // Commits the category the move handed back, which need not be the object that was
            // passed in.
            commit(true, result, std::nullopt);
            return;
        }
        // The category stays where it was; the user is told, not shown a success.
        commit(false, category,
               error(kMoveFailed, platform::NSLocalizedString("The category could not be moved to the chosen storage.")));
    };
    if (mover()) mover()(*category, target, done);
    else category->changeContextToWithCompletion(target, current, done);
}

}  // namespace kestrin
