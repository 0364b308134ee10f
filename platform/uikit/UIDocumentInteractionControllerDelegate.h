/*
 * Optional callbacks through which a document interaction controller asks for a preview host and
 * reports sends and menu dismissals. The defaults do nothing or answer null, so a delegate
 * overrides just what it needs.
 */
#pragma once

#include <memory>
#include <string>

namespace platform {

// Declared only, because the controller's header includes this one.
class UIDocumentInteractionController;
class UIViewController;

// What a document interaction controller tells and asks its delegate.
class UIDocumentInteractionControllerDelegate {
public:
    virtual ~UIDocumentInteractionControllerDelegate() = default;
    virtual std::shared_ptr<UIViewController> documentInteractionControllerViewControllerForPreview(
        UIDocumentInteractionController&) {
        // Null makes presentPreviewAnimated answer false.
        return nullptr;
    }
    virtual void documentInteractionControllerWillBeginSendingToApplication(UIDocumentInteractionController&,
                                                                            const std::string&) {}
    // Comes before the dismissal call when the menu is still open.
    virtual void documentInteractionControllerDidEndSendingToApplication(UIDocumentInteractionController&,
                                                                         const std::string&) {}
    virtual void documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController&) {}
    virtual void documentInteractionControllerDidDismissOptionsMenu(UIDocumentInteractionController&) {}
};

}  // namespace platform
