#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

// The content of the configuration store, read from the readable seed files
// shipped in the sources, checked, and written as the database that the app
// copies into its configuration folder on the first launch ("KestrinHD.sqlite").
//
// Seed folder layout (JSON, one object per file):
//   type_sections.json  {"typeSections": [...]}   groups of template sets
//   preview_sets.json   {"previewSets": [...]}    template sets, each in a group
//   packs.json          {"packs": [...]}          template packs (CAT_NAME of templates)
//   templates.json      {"templates": [...]}      the templates offered to the user
//   types/*.json        one item type each: its card layout, its default item,
//                       its field sections and field definitions
// Keys are the attribute names of the stored entities where one exists
// ("FIELD_NAME", "ORDER", ...). Unknown keys, wrong value kinds, duplicates and
// references to things no file defines are errors, so a typo in a seed file
// stops the build instead of shipping a template that silently misses a field.
class ConfigurationSeed {
public:
    static constexpr const char* kErrorDomain = "ConfigurationSeedErrorDomain";
    enum ErrorCode : long {
        kErrorUnreadableFile = 1,    // a seed file or folder cannot be read
        kErrorMalformedJSON = 2,     // a file is not valid JSON
        kErrorInvalidContent = 3,    // a value is missing, of the wrong kind, unknown or duplicated
        kErrorMissingReference = 4,  // a name refers to something no seed file defines
        kErrorDatabase = 5,          // the database could not be written
        kErrorEncryption = 6,        // a title or value could not be encrypted
    };

    // The shipped database's file name and the bundle-information key of its version.
    static constexpr const char* kDatabaseResourceName = "KestrinHD";
    static constexpr const char* kDatabaseResourceType = "sqlite";
    static constexpr const char* kDBVersionInfoKey = "ZM_DBVersion";
    // Templates and default items are encrypted for the built-in configuration key.
    static constexpr const char* kEncryptDevice = "RXDJ-CTH";
    // IS_DEFAULT of the default item of a type and of a template.
    static constexpr const char* kIsDefaultItem = "Y";
    static constexpr const char* kIsTemplate = "P";

    struct TypeSection {
        std::string name;
        double order = 0;
    };
    struct PreviewSet {
        std::string name;
        std::optional<std::string> actionTag;
        std::optional<std::string> icon;
        double order = 0;
        std::string section;  // TYPE_SECTION name
    };
    struct Pack {
        std::string categoryId;
        std::string name;
        std::optional<std::string> desc;
        double order = 0;
        std::vector<std::string> typeSections;
    };
    struct Field {
        std::string name;
        std::string type;
        int64_t order = 0;  // the field's tag on the card
        std::optional<std::string> keyboardType;
        std::optional<std::string> masking;
        std::optional<std::string> possibleVals;
        std::optional<bool> mainInfoIsAvailable;
        std::optional<int64_t> mainInfoOrder;
        std::optional<bool> mainInfoLabelType;
        std::optional<bool> mainInfoActionCopy;
        std::optional<bool> mainInfoActionShow;
        std::optional<bool> mainInfoActionOpenURL;
    };
    struct Section {
        std::string name;
        int64_t order = 0;
        std::vector<Field> fields;
    };
    struct Type {
        std::string name;
        std::optional<std::string> description;
        std::optional<std::string> groupName;
        std::string xibName;
        std::string typeSection;
        std::string defaultItemID;
        std::string defaultItemTitle;
        std::vector<Section> sections;
        std::filesystem::path file;  // where it was read, for messages
    };
    struct FieldValue {
        std::string fieldName;
        std::string value;
    };
    struct Template {
        std::string itemID;
        std::string title;  // English title, stored encrypted
        std::string type;
        std::optional<std::string> previewSet;
        std::string xibName;  // the type's layout when the file gives none
        std::string previewSection;
        std::string searchCriteria;
        double order = 0;
        int64_t deviceAvailability = 0;
        std::string pack;  // CAT_NAME
        std::optional<std::string> description;
        std::optional<std::string> defaultIcon;
        std::optional<std::string> backgroundImage;
        std::vector<FieldValue> values;  // prefilled values, copied into new items
    };

    // Reads and checks every seed file of the folder. nullopt and an error in
    // kErrorDomain whose description names the file and the problem.
    static std::optional<ConfigurationSeed> load(const std::filesystem::path& seedFolder,
                                                 platform::Error* error = nullptr);

    // Writes the seed as a configuration-store database at `databasePath`
    // through the configuration model. The file is built beside the target and
    // renamed over it only when complete: on failure nothing is left at
    // `databasePath` that was not there before. Titles and prefilled values are
    // encrypted with the built-in configuration key, so the main bundle's
    // information must be the app's.
    bool writeDatabase(const std::filesystem::path& databasePath, platform::Error* error = nullptr) const;

    // load() then writeDatabase().
    static bool buildDatabase(const std::filesystem::path& seedFolder, const std::filesystem::path& databasePath,
                              platform::Error* error = nullptr);

    const std::vector<TypeSection>& typeSections() const { return typeSections_; }
    const std::vector<PreviewSet>& previewSets() const { return previewSets_; }
    const std::vector<Pack>& packs() const { return packs_; }
    const std::vector<Type>& types() const { return types_; }
    const std::vector<Template>& templates() const { return templates_; }

private:
    std::vector<TypeSection> typeSections_;
    std::vector<PreviewSet> previewSets_;
    std::vector<Pack> packs_;
    std::vector<Type> types_;
    std::vector<Template> templates_;
};

}  // namespace kestrin
