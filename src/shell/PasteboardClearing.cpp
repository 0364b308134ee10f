/*
 * Forwards both questions to the shared pasteboard manager of the settings. The object holds no
 * state of its own, so separate results of makeForApp act on that same manager.
 */
#include "shell/PasteboardClearing.h"

#include "settings/PasteBaordManager.h"

namespace kestrin {

namespace {

class AppPasteboardClearing final : public PasteboardClearing {
public:
    bool isClearPasswordOptionActivated() override {
        return PasteBaordManager::sharedInstance()->isClearPasswordOptionActivated();
    }
    void clearPasteBoardContentIfAny() override { PasteBaordManager::sharedInstance()->clearPasteBoardContentIfAny(); }
};

}  // namespace

std::shared_ptr<PasteboardClearing> PasteboardClearing::makeForApp() {
    return std::make_shared<AppPasteboardClearing>();
}

}  // namespace kestrin
