#pragma once

#include <memory>

namespace kestrin {

// The clearing of a copied secret after the app left the foreground, as the
// background lock asks for it. Main thread.
class PasteboardClearing {
public:
    virtual ~PasteboardClearing() = default;

    // Whether the user asked for copied secrets to be cleared.
    virtual bool isClearPasswordOptionActivated() = 0;
    // Clears what the app put on the pasteboard, if it is still there.
    virtual void clearPasteBoardContentIfAny() = 0;

    // The app's own: the settings' pasteboard manager.
    static std::shared_ptr<PasteboardClearing> makeForApp();
};

}  // namespace kestrin
