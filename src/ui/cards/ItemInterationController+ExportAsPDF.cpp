#include "ui/cards/ItemInterationController+ExportAsPDF.h"

#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceFolder.h"
#include "store/EncFileManagement.h"
#include "ui/cards/CardPDFWriter.h"
#include "ui/cards/ItemInterationController+CardImage.h"
#include "ui/cards/ItemInterationController+Export.h"
#include "ui/cards/ItemInterationController+ShareText.h"

namespace kestrin::ExportAsPDF {

std::optional<std::filesystem::path> exportAsPDF(ItemInterationController& item, platform::Error* error) {
    platform::assertMainQueue();
    const auto folder = platform::DeviceFolder::tmp() / kCardExportFolder /
                        EncFileManagement::safePathComponent(item.itemID().value_or(""));
    const auto path = folder / EncFileManagement::safePathComponent(Export::fileNameForCardExportInMail(item) + ".pdf");
    if (!CardPDFWriter::writeCardPDF(path, CardImage::cardPictureForSharing(item), item.title().value_or(""),
                                     ShareText::filledFieldTexts(item), error))
        return std::nullopt;
    return path;
}

}  // namespace kestrin::ExportAsPDF
