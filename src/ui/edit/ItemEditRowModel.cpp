/*
 * Builds the item editor's rows from an item's fields and maps table positions to them.
 * loadFromItemIC refills the five lists, then buildSections records in sections_ which lists are
 * shown and in what order; every lookup by section number goes through that record. Inserting or
 * removing rows changes a list but not sections_, so a section whose last row is removed stays,
 * with zero rows, until the next load.
 */
#include "ui/edit/ItemEditRowModel.h"

#include <algorithm>

#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"

namespace kestrin {

ItemEditRow ItemEditRowModel::rowForField(FieldInteractionController& field) {
    ItemEditRow row;
    row.kind = ItemEditRow::Kind::Field;
    row.text = field.value().value_or("");
    row.tag = field.tag();
    row.type = field.type().value_or(FieldInteractionController::kStringType);
    row.localizedFieldName = field.localizedFieldName();
    row.fieldName = field.name();
    auto mask = field.textMask();
    // An empty mask counts as none, so a mask set on a row is never an empty string.
    if (mask && !mask->empty()) row.mask = std::move(mask);
    return row;
}

void ItemEditRowModel::loadFromItemIC(ItemInterationController& source, const Options& options) {
    head_.clear();
    main_.clear();
    other_.clear();
    secondary_.clear();
    actions_.clear();
    canHaveIcon_ = false;
    // When creating, the title is left alone: one given to setMainTitle before loading survives
    // and goes into the title row below.
    if (!options.creationMode) mainTitle_ = source.title().value_or("");

    for (const auto& field : source.FieldInteractionControllers()) {
        if (!field) continue;
        // The icon field gets no row of its own; it only makes the icon action available further
        // down.
        if (field->type() == kIconFieldType) {
            canHaveIcon_ = true;
            continue;
        }
        // Main fields are listed even when empty, so that they can be filled in. An empty field
        // with tag 89 gives a main row, while one with tag 90 gives none; a custom field with tag
        // 5 goes to the added fields if it has a value.
        if (field->tag() <= kLastMainFieldTag && !field->isACustomField()) {
            main_.push_back(rowForField(*field));
        } else if (!field->value().value_or("").empty()) {
            secondary_.push_back(rowForField(*field));
        }
    }
    // The item's own custom fields are edited and saved with the others.
    for (const auto& field : source.customFieldInteractionControllers()) {
        if (field && !field->value().value_or("").empty()) secondary_.push_back(rowForField(*field));
    }
    // Added last and in every mode, so after a load secondary_ is never empty and buildSections
    // need not test it.
    ItemEditRow addField;
    addField.kind = ItemEditRow::Kind::AddField;
    addField.localizedFieldName = platform::NSLocalizedString("Add field");
    addField.type = kAddFieldType;
    addField.tag = kAddFieldTag;
    secondary_.push_back(std::move(addField));

    if (options.canProposeCategoryChoice) {
        ItemEditRow category;
        category.kind = ItemEditRow::Kind::Category;
        other_.push_back(std::move(category));
    }

    if (canHaveIcon_) {
        ItemEditRow icon;
        icon.kind = ItemEditRow::Kind::Action;
        icon.actionId = kActionAddEditIcon;
        actions_.push_back(std::move(icon));
    }
    if (options.creationMode || !options.itemHasFileDocument) {
        ItemEditRow background;
        background.kind = ItemEditRow::Kind::Action;
        background.actionId = kActionChangeBackground;
        background.actionTitle = platform::NSLocalizedString("Edit Background");
        actions_.push_back(std::move(background));
    }
    if (!options.creationMode) {
        ItemEditRow remove;
        remove.kind = ItemEditRow::Kind::Action;
        remove.actionId = kActionDelete;
        remove.actionTitle = platform::NSLocalizedString("Delete the item");
        remove.fontColor = options.dangerColor;
        actions_.push_back(std::move(remove));
    }

    // The title row is made even in quick mode, where its section is not shown. buildSections must
    // come last, since it tests which lists are empty.
    ItemEditRow title;
    title.kind = ItemEditRow::Kind::Title;
    title.text = mainTitle_;
    head_.push_back(std::move(title));
    buildSections(options);
}

// With main fields and a category, the added fields are section 3; without the category they are
// section 2. Quick mode lists the main section even when it has no rows.
void ItemEditRowModel::buildSections(const Options& options) {
    sections_.clear();
    if (options.quickMode) {
        sections_.push_back(List::Main);
    } else {
        sections_.push_back(List::Head);
        if (!main_.empty()) sections_.push_back(List::Main);
    }
    if (!other_.empty()) sections_.push_back(List::Other);
    if (!options.quickMode) sections_.push_back(List::Secondary);
    if (!actions_.empty()) sections_.push_back(List::Actions);
}

void ItemEditRowModel::setMainTitle(std::string title) {
    mainTitle_ = std::move(title);
    // Before the first load there is no title row yet; the title then waits in mainTitle_.
    if (!head_.empty()) head_.front().text = mainTitle_;
}

long ItemEditRowModel::numberOfRowsInSection(long section) const {
    auto list = listOfSection(section);
    return list ? static_cast<long>(rows(*list).size()) : 0;
}

std::optional<ItemEditRowModel::List> ItemEditRowModel::listOfSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return std::nullopt;
    return sections_[static_cast<size_t>(section)];
}

std::optional<long> ItemEditRowModel::sectionOfList(List list) const {
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i] == list) return static_cast<long>(i);
    return std::nullopt;
}

std::vector<ItemEditRow>& ItemEditRowModel::rows(List list) {
    switch (list) {
        case List::Head: return head_;
        case List::Main: return main_;
        case List::Other: return other_;
        case List::Secondary: return secondary_;
        case List::Actions: break;
    }
    // Actions leaves the switch and ends here, so that the function returns a list on every path.
    return actions_;
}

const std::vector<ItemEditRow>& ItemEditRowModel::rows(List list) const {
    // The other overload only picks a member and writes nothing, so both can share one switch.
    return const_cast<ItemEditRowModel*>(this)->rows(list);
}

const ItemEditRow* ItemEditRowModel::rowAt(const platform::NSIndexPath& path) const {
    return const_cast<ItemEditRowModel*>(this)->rowAt(path);
}

// The pointer leads into the list's vector: inserting or removing rows there, or loading again,
// can invalidate it, so it must not be kept across such calls.
ItemEditRow* ItemEditRowModel::rowAt(const platform::NSIndexPath& path) {
    auto list = listOfSection(path.section);
    if (!list) return nullptr;
    auto& section = rows(*list);
    if (path.row < 0 || path.row >= static_cast<long>(section.size())) return nullptr;
    return &section[static_cast<size_t>(path.row)];
}

void ItemEditRowModel::insertRow(const platform::NSIndexPath& path, ItemEditRow row) {
    auto list = listOfSection(path.section);
    if (!list) return;
    auto& section = rows(*list);
    // The row index is clamped: -1 inserts at the front, and 9 in a list of three rows appends at
    // 3. In the added fields, appending puts the row behind "Add field".
    const auto at = std::min(static_cast<size_t>(std::max(path.row, 0L)), section.size());
    section.insert(section.begin() + static_cast<long>(at), std::move(row));
}

void ItemEditRowModel::removeRow(const platform::NSIndexPath& path) {
    auto list = listOfSection(path.section);
    if (!list) return;
    auto& section = rows(*list);
    // Here an index out of range is ignored and not clamped, since clamping would delete a row
    // nobody asked for.
    if (path.row < 0 || path.row >= static_cast<long>(section.size())) return;
    section.erase(section.begin() + path.row);
}

}  // namespace kestrin
