/*
 * Builds one clipboard-clearing option ready for display: the three texts pass through the
 * localisation lookup once, at creation, and the item then holds plain values, so a later change
 * of language does not reach it.
 */
#include "settings/PasteBoardManagerItemIOS.h"

#include "platform/foundation/NSBundle.h"

namespace kestrin {

std::shared_ptr<PasteBoardManagerItemIOS> PasteBoardManagerItemIOS::itemWithTile(const std::string& title,
                                                                                const std::string& desc,
                                                                                const std::string& sumary,
                                                                                bool correspondingToMacActivated,
                                                                                long long clearingPeriod) {
    auto item = std::make_shared<PasteBoardManagerItemIOS>();
    item->title = platform::NSLocalizedString(title);
    // An empty description skips the lookup and stays empty, so an option can go without one.
    item->myDescription = desc.empty() ? std::string() : platform::NSLocalizedString(desc);
    item->sumary = platform::NSLocalizedString(sumary);
    item->isActivated = correspondingToMacActivated;
    // Whole seconds become a double, so 30 is held as 30.0.
    item->clearingPeriod = static_cast<double>(clearingPeriod);
    return item;
}

}  // namespace kestrin
