#pragma once

#include <memory>
#include <string>

namespace kestrin {

// One clipboard-clearing option as offered to the user: its texts (already
// localised), whether clearing is on and the delay after leaving the
// foreground. A value; made by PasteBaordManager::availableValuesForiOS.
class PasteBoardManagerItemIOS {
public:
    // Title, description and summary are localised here (an untranslated
    // text is kept as it is); the period is whole seconds.
    static std::shared_ptr<PasteBoardManagerItemIOS> itemWithTile(const std::string& title, const std::string& desc,
                                                                  const std::string& sumary,
                                                                  bool correspondingToMacActivated,
                                                                  long long clearingPeriod);

    std::string title;
    std::string myDescription;
    std::string sumary;
    bool isActivated = false;
    double clearingPeriod = 0;
};

}  // namespace kestrin
