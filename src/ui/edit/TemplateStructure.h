#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform {
class NSManagedObjectContext;
}

namespace kestrin {

class FIELD_SECTION;
class ITEM;
class ITEM_FIELD;

// The structure of one template of the configuration store: its field
// definitions and field sections, edited in place. Every change is saved at
// once; a save that fails is logged, reported to the user (ErrorManagement),
// rolled back (so that no later save writes it) and answered as an error. Removed fields and sections are
// deleted from the store, not left detached. Main thread only, like the store.
class TemplateStructure {
public:
    // Fields ordered from this number on belong to the note, address or web
    // parts: they keep their order and cannot be moved.
    static constexpr int64_t kFirstFixedOrder = 90;

    // Saves the context; a test hands a saver that fails.
    using Saver = std::function<bool(platform::NSManagedObjectContext&, platform::Error*)>;

    // What the field editor sets on a field definition.
    struct FieldDefinition {
        std::string name;
        std::string type;
        int64_t order = 0;
        std::string masking;
        std::string possibleValues;
        std::string keyboardType;
        bool mainInfoIsAvailable = false;
        int64_t mainInfoOrder = 0;
        bool mainInfoLabelType = false;
        bool mainInfoActionCopy = false;
        bool mainInfoActionShow = false;
        bool mainInfoActionOpenURL = false;
    };

    // `templateItem` must belong to a store; without a saver the context is saved.
    explicit TemplateStructure(std::shared_ptr<ITEM> templateItem, Saver saver = {});

    const std::shared_ptr<ITEM>& item() const { return item_; }
    // The template's fields and sections by ORDER, ascending.
    std::vector<std::shared_ptr<ITEM_FIELD>> sortedFields() const;
    std::vector<std::shared_ptr<FIELD_SECTION>> sortedSections() const;
    static bool isMovable(const ITEM_FIELD& field);

    // Sets the definition on the field and saves; without a field a new one is
    // made in the template and in `section` (when given). The field, or null
    // with the error when the save failed.
    std::shared_ptr<ITEM_FIELD> saveField(const std::shared_ptr<ITEM_FIELD>& field,
                                          const std::shared_ptr<FIELD_SECTION>& section,
                                          const FieldDefinition& definition, platform::Error* error = nullptr);
    // Deletes the field from the store.
    bool deleteField(const std::shared_ptr<ITEM_FIELD>& field, platform::Error* error = nullptr);
    // Moves the field at `from` of sortedFields to `to` and numbers the movable
    // fields 1, 2, 3... in the new order; fixed fields keep their number.
    bool moveField(size_t from, size_t to, platform::Error* error = nullptr);

    // Deletes the section from the store (its fields stay in the template).
    bool deleteSection(const std::shared_ptr<FIELD_SECTION>& section, platform::Error* error = nullptr);
    // Moves a section within `sections` (the list on screen) and gives every
    // section between the two places its new place (from 0) as ORDER.
    bool moveSection(std::vector<std::shared_ptr<FIELD_SECTION>>& sections, size_t from, size_t to,
                     platform::Error* error = nullptr);
    // A new section in the template's store, not yet part of the template nor saved.
    std::shared_ptr<FIELD_SECTION> insertSection();
    // Names the new section, adds it to the template after the others, saves.
    bool saveNewSection(const std::shared_ptr<FIELD_SECTION>& section, const std::string& name,
                        platform::Error* error = nullptr);
    // Deletes the new section again and saves what is left to save.
    bool cancelNewSection(const std::shared_ptr<FIELD_SECTION>& section, platform::Error* error = nullptr);

private:
    std::shared_ptr<platform::NSManagedObjectContext> context() const;
    bool save(platform::Error* error);

    std::shared_ptr<ITEM> item_;
    Saver saver_;
};

}  // namespace kestrin
