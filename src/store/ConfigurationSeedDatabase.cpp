// ConfigurationSeed::writeDatabase: the seed as a configuration-store database.

#include <map>
#include <string_view>
#include <system_error>

#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "store/CATEGORY.h"
#include "store/CATEGORY_TYPE_SECTION.h"
#include "store/ConfigurationSeed.h"
#include "store/ContextObject.h"
#include "store/FIELD_SECTION.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "store/PREVIEW_SET.h"
#include "store/StoreDataModel.h"
#include "store/TYPE.h"
#include "store/TYPE_SECTION.h"

namespace kestrin {

namespace {

namespace fs = std::filesystem;
using Context = platform::NSManagedObjectContext;

platform::Error seedError(long code, const std::string& message) {
    return platform::Error::withDescription(ConfigurationSeed::kErrorDomain, code, message);
}

// Gives null when the context returns no object, and also when the object is of another class than
// T, because the dynamic cast then fails. Callers test for null before setting anything and report
// it with insertFailed.
template <class T>
std::shared_ptr<T> insert(Context& context) {
    return std::dynamic_pointer_cast<T>(context.insertNewObjectForEntityForName(T::kEntityName));
}

// The error_code overload doesn't throw, and a file that doesn't exist is no error, so this can be
// called for leftovers that may never have been there.
void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Fills a new database. Every object is made in one context and saved once.
class SeedWriter {
public:
    SeedWriter(const ConfigurationSeed& seed, Context& context) : seed_(seed), context_(context) {}

    // The order of the loops matters. Packs, types and preview sets look up type sections by name,
    // and templates look up types, preview sets and field types, so each map must be filled before
    // its readers run. The lookups use at(), which throws std::out_of_range for an unknown name,
    // so the seed may only refer to names it defines itself. The first failed insert or encryption
    // ends the run with false.
    bool write(platform::Error* error) {
        for (const auto& s : seed_.typeSections()) {
            auto section = insert<TYPE_SECTION>(context_);
            if (!section) return insertFailed(TYPE_SECTION::kEntityName, error);
            section->setNAME(s.name);
            section->setORDER(s.order);
            // The name is the key by which later steps find the section. With two sections of one
            // name both objects would be stored, but lookups would get the later one.
            typeSections_[s.name] = section;
        }
        for (const auto& p : seed_.previewSets()) {
            auto set = insert<PREVIEW_SET>(context_);
            if (!set) return insertFailed(PREVIEW_SET::kEntityName, error);
            set->setNAME(p.name);
            set->setACTION_TAG(p.actionTag);
            set->setICON(p.icon);
            set->setORDER(p.order);
            set->setSECTION(typeSections_.at(p.section));
            previewSets_[p.name] = set;
        }
        for (const auto& p : seed_.packs())
            if (!writePack(p, error)) return false;
        for (const auto& t : seed_.types())
            if (!writeType(t, error)) return false;
        for (const auto& t : seed_.templates())
            if (!writeTemplate(t, error)) return false;
        return true;
    }

private:
    // Writes the pack's category and one link object for each type section it lists. The position
    // belongs to the link and not to the section, so the same section can stand at different
    // places in different packs.
    bool writePack(const ConfigurationSeed::Pack& p, platform::Error* error) {
        auto category = insert<CATEGORY>(context_);
        if (!category) return insertFailed(CATEGORY::kEntityName, error);
        category->setcategoryId(p.categoryId);
        category->setNAME(p.name);
        category->setDESC(p.desc);
        category->setORDER(p.order);
        // Restarts at 0 for each pack and follows the listing order: a pack listing three sections
        // gets links with the orders 0, 1 and 2.
        double order = 0;
        for (const auto& name : p.typeSections) {
            auto link = insert<CATEGORY_TYPE_SECTION>(context_);
            if (!link) return insertFailed(CATEGORY_TYPE_SECTION::kEntityName, error);
            link->setORDER(order++);
            link->setCATEGORY(category);
            link->setTYPE_SECTION(typeSections_.at(name));
        }
        return true;
    }

    // Besides storing the type, this fills types_ and fieldTypes_, which writeTemplate reads, so a
    // template can only be written after its type.
    bool writeType(const ConfigurationSeed::Type& t, platform::Error* error) {
        auto type = insert<TYPE>(context_);
        if (!type) return insertFailed(TYPE::kEntityName, error);
        type->setNAME(t.name);
        type->setDESCRIPTION(t.description);
        type->setGROUP_NAME(t.groupName);
        type->setXIB_NAME(t.xibName);
        // The link is made from the section's side, through its relationship named "TYPE"; the
        // type itself is given no section here.
        typeSections_.at(t.typeSection)->addObjectToRelationship(type, "TYPE");
        types_[t.name] = type;

        // The default item of the type holds the field definitions of every
        // item of the type. It carries no layout of its own (the type's
        // applies), so a lookup of templates by layout never finds it.
        auto item = insertItem(t.defaultItemID, t.defaultItemTitle, ConfigurationSeed::kIsDefaultItem, type, error);
        if (!item) return false;
        for (const auto& s : t.sections) {
            auto section = insert<FIELD_SECTION>(context_);
            if (!section) return insertFailed(FIELD_SECTION::kEntityName, error);
            section->setSECTION_NAME(s.name);
            section->setORDER(s.order);
            item->addSECTIONSObject(section);
            for (const auto& f : s.fields) {
                auto field = insert<ITEM_FIELD>(context_);
                if (!field) return insertFailed(ITEM_FIELD::kEntityName, error);
                field->setFIELD_NAME(f.name);
                field->setFIELD_TYPE(f.type);
                field->setORDER(f.order);
                field->setKEYBOARD_TYPE(f.keyboardType);
                field->setMASKING(f.masking);
                field->setPossibleVals(f.possibleVals);
                field->setmainInfoIsAvailable(f.mainInfoIsAvailable);
                field->setmainInfoOrder(f.mainInfoOrder);
                field->setmainInfoLabelType(f.mainInfoLabelType);
                field->setmainInfoActionCopy(f.mainInfoActionCopy);
                field->setmainInfoActionShow(f.mainInfoActionShow);
                field->setmainInfoActionOpenURL(f.mainInfoActionOpenURL);
                field->setSECTION(section);
                // A field hangs both on its section and directly on the default item, so it can be
                // reached either way. Both links have to be kept when fields are added.
                item->addFIELD_RELObject(field);
                // The key is the pair of type and field name because a field name need only be
                // unique within its type: two types may both have a field "Number", each with its
                // own field type.
                fieldTypes_[{t.name, f.name}] = f.type;
            }
        }
        return true;
    }

    // A template is an item like the default item of a type, but it has its own layout and holds
    // values instead of field definitions.
    bool writeTemplate(const ConfigurationSeed::Template& t, platform::Error* error) {
        auto type = types_.at(t.type);
        auto item = insertItem(t.itemID, t.title, ConfigurationSeed::kIsTemplate, type, error);
        if (!item) return false;
        item->setXIB_NAME(t.xibName);
        item->setPREVIEW_SECTION(t.previewSection);
        item->setSEARCH_CRITERIA(t.searchCriteria);
        item->setORDER(t.order);
        item->setdeviceAvailability(t.deviceAvailability);
        // The pack is recorded by its name, whereas the type and the preview set are linked as
        // objects.
        item->setCAT_NAME(t.pack);
        item->setDESCRIPTION(t.description);
        item->setdefaultIcon(t.defaultIcon);
        item->setBackgroundImage(t.backgroundImage);
        // The preview set is optional; without one the relationship is simply not set.
        if (t.previewSet) item->setPREVIEW_SET(previewSets_.at(*t.previewSet));
        for (const auto& v : t.values) {
            auto value = insert<FIELD_VALUE>(context_);
            if (!value) return insertFailed(FIELD_VALUE::kEntityName, error);
            // The second argument goes only into the error message. It names the field and the
            // template, never the value that could not be encrypted.
            auto content = encrypt(v.value, "the value of " + v.fieldName + " in " + t.title, error);
            if (!content) return false;
            value->setFIELD_NAME(v.fieldName);
            // The field type is taken from the definition that writeType recorded, so a value and
            // its definition cannot disagree. A value for a field its type does not define has no
            // entry here, and at() throws.
            value->setTYPE(fieldTypes_.at({t.type, v.fieldName}));
            value->setENC_STRING_CONTENT(std::move(content));
            item->addFIELD_VALUESObject(value);
        }
        return true;
    }

    // Makes the part that default items and templates share. On failure it returns null with the
    // error already set, so callers just return false. An item inserted before its title failed to
    // encrypt stays in the context, but it is never saved, since fillDatabase returns before its
    // save.
    std::shared_ptr<ITEM> insertItem(const std::string& itemID, const std::string& title, const char* isDefault,
                                     const std::shared_ptr<TYPE>& type, platform::Error* error) {
        auto item = insert<ITEM>(context_);
        if (!item) {
            insertFailed(ITEM::kEntityName, error);
            return nullptr;
        }
        auto name = encrypt(title, "the title " + title, error);
        if (!name) return nullptr;
        item->setITEM_ID(itemID);
        item->setitemIdAtCreation(itemID);
        item->setENC_ITEM_NAME(std::move(name));
        item->setENCRYPT_DEVICE(std::string(ConfigurationSeed::kEncryptDevice));
        item->setIS_DEFAULT(std::string(isDefault));
        // The type is kept twice, as a name and as a link, so both must change together.
        item->setCONFIG_TYPENAME(type->NAME());
        item->setTYPE_REL(type);
        item->setSTATUS(1);
        return item;
    }

    // Encrypts a copy of the text in place and returns that buffer, leaving the seed's own string
    // unchanged. Nothing is returned on failure, so a partly processed buffer never reaches a
    // record.
    static std::optional<platform::Bytes> encrypt(const std::string& text, const std::string& what,
                                                  platform::Error* error) {
        platform::Bytes bytes(text.begin(), text.end());
        // The seed's values are sealed for the configuration device, whose key
        // is built in: no vault's keys take part.
        static_assert(std::string_view(ConfigurationSeed::kEncryptDevice) == DataKeyFactory::kConfigurationDeviceID);
        const SecureBytes key = CryptoSettings::configurationKey();
        if (!Crypto::encryptWithBinaryKey(bytes, key.span())) {
            platform::fail(error, seedError(ConfigurationSeed::kErrorEncryption, "cannot encrypt " + what));
            return std::nullopt;
        }
        return bytes;
    }

    // Passes on the result of platform::fail, so that a bool method can report the error and leave
    // in one statement.
    static bool insertFailed(const char* entity, platform::Error* error) {
        return platform::fail(error, seedError(ConfigurationSeed::kErrorDatabase,
                                               std::string("the configuration model has no entity ") + entity));
    }

    // Both are references, so the seed and the context must outlive the writer; fillDatabase keeps
    // them alive for the whole run.
    const ConfigurationSeed& seed_;
    Context& context_;
    // Objects made so far, by their seed name. They exist only to connect later objects to earlier
    // ones and are not themselves stored.
    std::map<std::string, std::shared_ptr<TYPE_SECTION>> typeSections_;
    std::map<std::string, std::shared_ptr<PREVIEW_SET>> previewSets_;
    std::map<std::string, std::shared_ptr<TYPE>> types_;
    std::map<std::pair<std::string, std::string>, std::string> fieldTypes_;
};

// Opens a new database at `path`, fills and saves it, and closes it again
// before returning (the context and coordinator end with this call).
bool fillDatabase(const ConfigurationSeed& seed, const fs::path& path, platform::Error* error) {
    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(StoreDataModel::makeKestrinHD());
    platform::Error storeError;
    // Written as the stores open their databases, so that the copy the app
    // makes needs no migration and no journal.
    if (!coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", path, ContextObject::storeOptions(),
                                                 &storeError))
        return platform::fail(
            error, seedError(ConfigurationSeed::kErrorDatabase,
                             path.string() + ": cannot be created (" + storeError.localizedDescription() + ")"));
    // A confinement context belongs to the thread that uses it, which fits here because it is
    // created, filled and saved within this one call.
    auto context = std::make_shared<Context>(platform::NSManagedObjectContextConcurrencyType::Confinement);
    // Must come before the first insert, since the context finds its entities through the
    // coordinator's model.
    context->setPersistentStoreCoordinator(coordinator);
    SeedWriter writer(seed, *context);
    // Returning before the save means that none of the objects made so far are written. The
    // database file may already exist by then, and writeDatabase removes it.
    if (!writer.write(error)) return false;
    platform::Error saveError;
    if (!context->save(&saveError))
        return platform::fail(
            error, seedError(ConfigurationSeed::kErrorDatabase,
                             path.string() + ": cannot be saved (" + saveError.localizedDescription() + ")"));
    return true;
}

}  // namespace

bool ConfigurationSeed::writeDatabase(const std::filesystem::path& databasePath, platform::Error* error) const {
    platform::Error folderError;
    // A bare file name such as "seed.db" has an empty parent path, so the current folder "." is
    // used instead.
    const fs::path folder = databasePath.has_parent_path() ? databasePath.parent_path() : fs::path(".");
    if (!platform::NSFileManager::createDirectoryAtPath(folder, &folderError))
        return platform::fail(error, seedError(kErrorDatabase, folder.string() + ": cannot be created (" +
                                                                   folderError.localizedDescription() + ")"));
    // Built beside the target under another name and renamed over it when
    // complete, so an interrupted or failed build never leaves a database that
    // looks finished.
    const fs::path building = databasePath.string() + ".building";
    // SQLite names its rollback journal by adding "-journal" to the database's file name: for
    // "seed.db" the build uses "seed.db.building" and "seed.db.building-journal".
    const fs::path journal = building.string() + "-journal";
    // An interrupted run can leave both files behind. The old database would otherwise be opened
    // and filled a second time, and SQLite could try to roll an old journal back into the new
    // file.
    removeQuietly(building);
    removeQuietly(journal);
    if (!fillDatabase(*this, building, error)) {
        removeQuietly(building);
        removeQuietly(journal);
        return false;
    }
    platform::Error renameError;
    // The rename relies on fillDatabase having released its context and coordinator, so the file
    // is complete and no longer open when it takes the target's name.
    if (!platform::NSFileManager::renameIntoPlace(building, databasePath, &renameError)) {
        removeQuietly(building);
        return platform::fail(error, seedError(kErrorDatabase, databasePath.string() + ": cannot be replaced (" +
                                                                   renameError.localizedDescription() + ")"));
    }
    return true;
}

}  // namespace kestrin
