#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class UIImage;
}

namespace kestrin {

// One country template pack as the packs screen lists it: its identifier,
// the country's name and flag, its number of templates and whether it is
// enabled. Ticking a pack in or out changes the user default
// "Localizations" at once (flushed); the launch sets that list back to the
// common and the device-country packs. Main thread.
class LocalizationCellData {
public:
    // The packs of the configuration store that hold templates, the common
    // pack left out, sorted by country name.
    static std::vector<std::shared_ptr<LocalizationCellData>> allLocalizationCellDatas();

    // A template category of the configuration store as the packs screen sees it.
    struct Pack {
        std::string name;  // the stored name: a region code, or "ALL"
        std::string id;
        int64_t itemCount = 0;
    };
    // The rows of these packs: "ALL", the common pack (`commonId`) and packs
    // without templates left out, ticked when "Localizations" holds them,
    // sorted by country name.
    static std::vector<std::shared_ptr<LocalizationCellData>> rowsForPacks(const std::vector<Pack>& packs,
                                                                           const std::string& commonId);
    static std::shared_ptr<LocalizationCellData> dataWithCountryName(const std::string& countryName,
                                                                     const std::string& countryIcon, bool checked,
                                                                     const std::string& countryId, uint64_t itemNb);
    // The current locale's name of a region code; the code itself when unknown
    // (or without the Unicode library).
    static std::string displayNameForRegion(const std::string& regionCode);

    void setChecked(bool checked);
    void setCountryChecked(bool checked);
    // Appends countryId to "Localizations" / removes every copy of it.
    void addLocalization();
    void removeLocalization();
    // "%d template" / "%d templates".
    std::string templatesCount() const;

    std::string countryId;
    std::string countryName;
    std::shared_ptr<platform::UIImage> countryIcon;
    bool checked = false;
    uint64_t itemNb = 0;
};

}  // namespace kestrin
