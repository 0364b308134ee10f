#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/graphics/UIColor.h"
#include "ui/edit/ItemEditRow.h"

namespace kestrin {

class FieldInteractionController;
class ItemInterationController;

// The item editor's rows, grouped in five lists (title, main fields, category,
// added fields, actions) of which the table shows the non-empty ones as
// sections. Main fields are the template's fields up to tag 89; added fields
// are the fields from tag 90 and the item's own custom fields, each only when
// it holds a value, followed by the "Add field" row. Plain values: nothing is
// written to the item model. Main thread only (it reads interaction controllers).
class ItemEditRowModel {
public:
    enum class List { Head, Main, Other, Secondary, Actions };

    static constexpr long kLastMainFieldTag = 89;
    static constexpr long kAddFieldTag = 1000;
    static constexpr const char* kAddFieldType = "addField";
    static constexpr const char* kIconFieldType = "ImageButton";
    static constexpr const char* kActionAddEditIcon = "addEditIcon";
    static constexpr const char* kActionChangeBackground = "changeBackground";
    static constexpr const char* kActionDelete = "delete";

    struct Options {
        bool creationMode = false;
        // The quick creation of a web login: no title row, no added fields.
        bool quickMode = false;
        bool canProposeCategoryChoice = false;
        // An existing item with a file document offers no background change.
        bool itemHasFileDocument = false;
        platform::UIColor dangerColor = platform::UIColor::redColor();
    };

    // Builds every list from the source (the template of a new item, or the
    // item edited). The title is the source's title when not creating.
    void loadFromItemIC(ItemInterationController& source, const Options& options);

    // A field row made from a field of the item model (mask only when the field has one).
    static ItemEditRow rowForField(FieldInteractionController& field);

    const std::string& mainTitle() const { return mainTitle_; }
    void setMainTitle(std::string title);
    bool canItemICHaveAnIcon() const { return canHaveIcon_; }

    // ---- Sections ----
    long numberOfSections() const { return static_cast<long>(sections_.size()); }
    long numberOfRowsInSection(long section) const;
    // The list a section shows; nullopt for a section out of range.
    std::optional<List> listOfSection(long section) const;
    // The section showing a list; nullopt when the list is not shown.
    std::optional<long> sectionOfList(List list) const;
    std::vector<ItemEditRow>& rows(List list);
    const std::vector<ItemEditRow>& rows(List list) const;
    // The row at a position; null out of range (the table asks only for rows it counted).
    const ItemEditRow* rowAt(const platform::NSIndexPath& path) const;
    ItemEditRow* rowAt(const platform::NSIndexPath& path);
    // Inserts or removes a row of a shown section.
    void insertRow(const platform::NSIndexPath& path, ItemEditRow row);
    void removeRow(const platform::NSIndexPath& path);

private:
    void buildSections(const Options& options);

    std::string mainTitle_;
    bool canHaveIcon_ = false;
    std::vector<ItemEditRow> head_, main_, other_, secondary_, actions_;
    std::vector<List> sections_;
};

}  // namespace kestrin
