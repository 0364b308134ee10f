#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/Error.h"
#include "store/FIELD_SECTION.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "tests/ui/edit/EditWindowFixture.h"
#include "ui/edit/TemplateStructure.h"

namespace kestrin::test {

// A template of our own in the configuration store, saved: sections "Login"
// and "Other", fields "Username" 1, "Password" 2, "Url" 3 and "Notes" 95 (all
// in "Login"). A saver that the test can make fail stands in for the store's.
class TemplateEditorTest : public EditWindowTest {
protected:
    void SetUp() override {
        EditWindowTest::SetUp();
        auto moc = config()->moc();
        templateItem = std::dynamic_pointer_cast<ITEM>(moc->insertNewObjectForEntityForName(ITEM::kEntityName));
        templateItem->setITEM_ID(std::string("T-STRUCTURE"));
        login = addSection("Login", 0);
        other = addSection("Other", 1);
        for (const auto& [name, order] : std::vector<std::pair<std::string, int64_t>>{
                 {"Username", 1}, {"Password", 2}, {"Url", 3}, {"Notes", 95}}) {
            auto field = std::dynamic_pointer_cast<ITEM_FIELD>(moc->insertNewObjectForEntityForName(ITEM_FIELD::kEntityName));
            field->setFIELD_NAME(name);
            field->setFIELD_TYPE(std::string("String"));
            field->setORDER(order);
            field->setSECTION(login);
            templateItem->addFIELD_RELObject(field);
        }
        ASSERT_TRUE(moc->save());
    }

    std::shared_ptr<FIELD_SECTION> addSection(const std::string& name, int64_t order) {
        auto section = std::dynamic_pointer_cast<FIELD_SECTION>(
            config()->moc()->insertNewObjectForEntityForName(FIELD_SECTION::kEntityName));
        section->setSECTION_NAME(name);
        section->setORDER(order);
        templateItem->addSECTIONSObject(section);
        return section;
    }

    // Saves through the store unless the test made saving fail.
    TemplateStructure::Saver saver() {
        return [this](platform::NSManagedObjectContext& moc, platform::Error* error) {
            if (failSaves) {
                if (error) *error = platform::Error("TestStore", 13, {});
                return false;
            }
            return moc.save(error);
        };
    }

    // Names and orders of the template's fields, by order.
    std::vector<std::pair<std::string, int64_t>> fieldOrders() const {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& field : TemplateStructure(templateItem).sortedFields())
            out.emplace_back(field->FIELD_NAME().value_or(""), field->ORDER().value_or(0));
        return out;
    }
    std::vector<std::string> sectionNames() const {
        std::vector<std::string> out;
        for (const auto& section : TemplateStructure(templateItem).sortedSections())
            out.push_back(section->SECTION_NAME().value_or(""));
        return out;
    }
    // How many objects of the entity the configuration store holds.
    static size_t countOf(const std::string& entity) {
        auto found = config()->moc()->executeFetchRequest(platform::NSFetchRequest(entity));
        return found ? found->size() : 0;
    }

    std::shared_ptr<ITEM> templateItem;
    std::shared_ptr<FIELD_SECTION> login, other;
    bool failSaves = false;
};

}  // namespace kestrin::test
