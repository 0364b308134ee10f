/*
 * Edits a template's fields and sections directly in its managed object context and saves after
 * each completed edit. The editing methods check their input, change the objects and end in one
 * private save, which undoes the change when the store refuses it. A new section is the exception:
 * it is first inserted without a save, and a later call either adds it to the template or deletes
 * it. Position arguments refer to lists sorted by ORDER, so sorting and renumbering have to agree.
 */
#include "ui/edit/TemplateStructure.h"

#include <algorithm>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "store/ErrorManagement.h"
#include "store/FIELD_SECTION.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"

namespace kestrin {

namespace {

// Objects without an ORDER sort as 0. The sort is stable, so objects with equal numbers stay in
// the sequence the relationship returned them in.
template <class Object>
std::vector<std::shared_ptr<Object>> byOrder(std::vector<std::shared_ptr<Object>> objects) {
    std::stable_sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
        return a->ORDER().value_or(0) < b->ORDER().value_or(0);
    });
    return objects;
}

// Code 1 answers a missing context, a null argument and a failed insertion alike; code 2, used by
// the move methods, means a position outside the list.
platform::Error noContext() { return platform::Error("TemplateStructure", 1, {}); }

}  // namespace

TemplateStructure::TemplateStructure(std::shared_ptr<ITEM> templateItem, Saver saver)
    : item_(std::move(templateItem)), saver_(std::move(saver)) {}

std::shared_ptr<platform::NSManagedObjectContext> TemplateStructure::context() const {
    return item_ ? item_->managedObjectContext() : nullptr;
}

std::vector<std::shared_ptr<ITEM_FIELD>> TemplateStructure::sortedFields() const {
    return item_ ? byOrder(item_->FIELD_REL()) : std::vector<std::shared_ptr<ITEM_FIELD>>{};
}

std::vector<std::shared_ptr<FIELD_SECTION>> TemplateStructure::sortedSections() const {
    return item_ ? byOrder(item_->SECTIONS()) : std::vector<std::shared_ptr<FIELD_SECTION>>{};
}

// A field numbered 89 can be moved and one numbered 90 cannot; a field with no number counts as 0
// and is movable.
bool TemplateStructure::isMovable(const ITEM_FIELD& field) { return field.ORDER().value_or(0) < kFirstFixedOrder; }

bool TemplateStructure::save(platform::Error* error) {
    auto moc = context();
    if (!moc) {
        if (error) *error = noContext();
        return false;
    }
    // Kept locally so that the failure can be logged and shown even when the caller passes no
    // error pointer.
    platform::Error failure;
    const bool saved = saver_ ? saver_(*moc, &failure) : moc->save(&failure);
    if (saved) return true;
    DDLogError("Unresolved error {}, {}", failure.localizedDescription(), failure.domain);
    ErrorManagement::displayCriticalError(failure, "save DB");
    // Nothing of the failed change may reach the store with a later save.
    moc->rollback();
    if (error) *error = failure;
    return false;
}

std::shared_ptr<ITEM_FIELD> TemplateStructure::saveField(const std::shared_ptr<ITEM_FIELD>& existing,
                                                         const std::shared_ptr<FIELD_SECTION>& section,
                                                         const FieldDefinition& definition, platform::Error* error) {
    platform::assertMainQueue();
    auto moc = context();
    if (!moc) {
        if (error) *error = noContext();
        return nullptr;
    }
    auto field = existing;
    if (!field) {
        field = std::dynamic_pointer_cast<ITEM_FIELD>(moc->insertNewObjectForEntityForName(ITEM_FIELD::kEntityName));
        if (!field) {
            if (error) *error = noContext();
            return nullptr;
        }
        // The section applies only to a new field; an existing field stays in the section it has,
        // whatever the caller passes.
        if (section) field->setSECTION(section);
        item_->addFIELD_RELObject(field);
    }
    field->setFIELD_NAME(definition.name);
    field->setFIELD_TYPE(definition.type);
    field->setORDER(definition.order);
    field->setMASKING(definition.masking);
    field->setPossibleVals(definition.possibleValues);
    field->setKEYBOARD_TYPE(definition.keyboardType);
    field->setmainInfoIsAvailable(definition.mainInfoIsAvailable);
    field->setmainInfoOrder(definition.mainInfoOrder);
    field->setmainInfoLabelType(definition.mainInfoLabelType);
    field->setmainInfoActionCopy(definition.mainInfoActionCopy);
    field->setmainInfoActionShow(definition.mainInfoActionShow);
    field->setmainInfoActionOpenURL(definition.mainInfoActionOpenURL);
    // After a failed save the rollback has withdrawn a newly inserted field, so the caller gets
    // null instead of a pointer to it.
    if (!save(error)) return nullptr;
    return field;
}

bool TemplateStructure::deleteField(const std::shared_ptr<ITEM_FIELD>& field, platform::Error* error) {
    platform::assertMainQueue();
    auto moc = context();
    if (!field || !moc) {
        if (error) *error = noContext();
        return false;
    }
    // Removing the field from the relationship only detaches it; the deletion that follows is what
    // takes it out of the store.
    item_->removeFIELD_RELObject(field);
    moc->deleteObject(field);
    return save(error);
}

// Without a template the sorted list is empty, so any position is refused with code 2 before
// anything changes.
bool TemplateStructure::moveField(size_t from, size_t to, platform::Error* error) {
    platform::assertMainQueue();
    auto fields = sortedFields();
    if (from >= fields.size() || to >= fields.size()) {
        if (error) *error = platform::Error("TemplateStructure", 2, {});
        return false;
    }
    auto moved = fields[from];
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(from));
    // `to` is the place in the list after removal. With A, B, C numbered 1 to 3 and N numbered 90,
    // moving 0 to 2 gives B, C, A, N.
    fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(to), moved);
    int64_t number = 1;
    for (const auto& field : fields) {
        // Fixed fields are passed over without using up a number: in that example B, C and A
        // become 1, 2 and 3 while N keeps 90.
        if (isMovable(*field)) field->setORDER(number++);
    }
    return save(error);
}

bool TemplateStructure::deleteSection(const std::shared_ptr<FIELD_SECTION>& section, platform::Error* error) {
    platform::assertMainQueue();
    auto moc = context();
    if (!section || !moc) {
        if (error) *error = noContext();
        return false;
    }
    item_->removeSECTIONSObject(section);
    moc->deleteObject(section);
    return save(error);
}

bool TemplateStructure::moveSection(std::vector<std::shared_ptr<FIELD_SECTION>>& sections, size_t from, size_t to,
                                    platform::Error* error) {
    platform::assertMainQueue();
    if (from >= sections.size() || to >= sections.size()) {
        if (error) *error = platform::Error("TemplateStructure", 2, {});
        return false;
    }
    auto moved = sections[from];
    sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(from));
    sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(to), moved);
    // Only places between the two ends have changed occupants. Moving from 3 to 1 writes ORDER 1,
    // 2 and 3 to those places and leaves the rest alone.
    for (size_t place = std::min(from, to); place <= std::max(from, to); ++place)
        sections[place]->setORDER(static_cast<int64_t>(place));
    return save(error);
}

// The caller must finish with saveNewSection or cancelNewSection. Until then the section is
// pending in the shared context, and any other save there would write it without a template.
std::shared_ptr<FIELD_SECTION> TemplateStructure::insertSection() {
    platform::assertMainQueue();
    auto moc = context();
    if (!moc) return nullptr;
    return std::dynamic_pointer_cast<FIELD_SECTION>(moc->insertNewObjectForEntityForName(FIELD_SECTION::kEntityName));
}

bool TemplateStructure::saveNewSection(const std::shared_ptr<FIELD_SECTION>& section, const std::string& name,
                                       platform::Error* error) {
    platform::assertMainQueue();
    if (!section) {
        if (error) *error = noContext();
        return false;
    }
    // After the others, so that it does not take the place of the first.
    int64_t order = 0;
    // One past the highest number: sections at 0, 1 and 4 give 5, and a template without sections
    // gives 0. Gaps left by deleted sections are not refilled.
    for (const auto& other : item_->SECTIONS()) order = std::max(order, other->ORDER().value_or(0) + 1);
    section->setSECTION_NAME(name);
    section->setORDER(order);
    item_->addSECTIONSObject(section);
    return save(error);
}

bool TemplateStructure::cancelNewSection(const std::shared_ptr<FIELD_SECTION>& section, platform::Error* error) {
    platform::assertMainQueue();
    auto moc = context();
    if (!moc) {
        if (error) *error = noContext();
        return false;
    }
    // A null section is no error here; the context is still saved.
    if (section) moc->deleteObject(section);
    return save(error);
}

}  // namespace kestrin
