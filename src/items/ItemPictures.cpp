// The pending image slots of the commit and their writers (icon, document
// images, document preview, card thumbnails).
#include "crypto/DataKeyFactory.h"
#include "items/ItemPictures.h"

#include <filesystem>

#include "common/SystemVersionManager.h"
#include "items/CardFileEncodings.h"
#include "items/AppImageResources.h"
#include "items/ItemErrors.h"
#include "items/ItemFiles.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"

namespace fs = std::filesystem;

namespace kestrin {

using ImagePtr = ItemInterationController::ImagePtr;

namespace {

// The code is 0 for each of these failures, so callers can tell them apart only by the
// description.
platform::Error writeError(const std::string& what) {
    return platform::Error::withDescription(platform::NSCocoaErrorDomain, 0, what);
}

// The image writer on values only, so that it runs on any thread: fitted to
// the type's size, encoded, encrypted for the device, then written directly
// (cache types) or handed to the store (documents).
ImagePtr writeImage(const ImagePtr& image, int compression, int type, const std::optional<fs::path>& url,
                    const std::optional<std::string>& deviceID, const DataKeyFactory& keys,
                    const std::shared_ptr<ContextObject>& store) {
    // A missing picture or path gives null, which the writers below treat as a failed write.
    if (!image || !url) return nullptr;
    auto resized = EncFileManagement::resizeImageForDocumentType(image, type);
    // Cache types are encrypted and saved in a single call and do not need the store. A null store
    // therefore fails documents only.
    if (EncFileManagement::documentTypeIsCache(type))
        return file_structure::saveImage(*url, resized, compression, deviceID, keys);
    if (!store) return nullptr;
    auto data = file_structure::encryptedFileRepresentationOfImage(resized, compression, deviceID, keys);
    if (!data) return nullptr;
    // The store's answer is taken: a document that did not reach the disk
    // must stay pending rather than be reported as written.
    bool written = false;
    // The local is captured by reference and read on the next line, so this relies on saveData
    // giving its answer before it returns.
    store->saveData(*data, *url, [&written](bool ok) { written = ok; });
    // Gives back the fitted picture and not the one passed in, so that a caller can go on from
    // what was written, as the list thumbnail does with the card.
    return written ? resized : nullptr;
}

// Whether the writers would store the picture as it is (the sizes of the
// device still those it was made for).
bool fitsItsType(const platform::UIImage& image, int type) {
    return !EncFileManagement::needResizeForSize(image, EncFileManagement::expectedSizeForDocType(type));
}

}  // namespace

// What the image writers of one commit need, copied on the main queue.
struct ItemPictures::ImageDiskSnapshot {
    // takeImageDiskSnapshot fills these fields, the two runImageWrites functions read them and set
    // the results, and applyImageDiskResult compares them with the live slots. The parts for icon,
    // documents, preview and cards are filled only when their slot is pending.
    std::shared_ptr<ContextObject> store;
    std::optional<std::string> deviceID;
    std::shared_ptr<const DataKeyFactory> dataKeys;  // the vault's, which seal the pictures
    // The disk step of an item still in creation (the images-only mode)
    // writes its cards alone.
    bool cardsOnly = false;

    // With icon set and hasIconFile false, the icon's files are removed and nothing is written.
    bool icon = false, hasIconFile = false;
    ImagePtr iconImage;
    std::optional<fs::path> iconURL, iconCacheURL;

    bool doc2 = false, doc = false;
    ImagePtr doc2Image, docImage;
    // Replaced by compressionTypeForFile only when a document image is pending; otherwise nothing
    // reads it.
    int docCompression = 1;
    std::optional<fs::path> doc2URL, docURL;

    bool preview = false;
    ImagePtr previewImage;
    std::optional<fs::path> previewURL;

    // One flag stands for the whole set: the card, the list thumbnail and, when withTitle is set,
    // the title. They are written and confirmed together.
    bool cards = false, withTitle = false;
    ImagePtr cardImage, titleImage;
    // The card's files made ahead, when they were started for cardImage.
    std::shared_ptr<CardFileEncodings> cardEncodings;
    std::optional<fs::path> cardURL, listURL, titleURL;

    // Results, read back on the main queue.
    bool iconDone = false, doc2Done = false, docDone = false, previewDone = false, cardsDone = false;

    // One writer of the commit run alone (on the calling thread) through the
    // same path as the whole disk step.
    using Pending = bool ImageDiskSnapshot::*;
    static bool runAlone(ItemPictures& pictures, Pending only, platform::Error* error) {
        // Ends before the snapshot is taken, so nothing is written and the pending flags stay as
        // they are.
        if (pictures.owner_.informationIsNotAvailable()) return platform::fail(error, ItemErrors::itemNotAvailable());
        auto images = pictures.takeImageDiskSnapshot();
        // The snapshot sets this for an item still in creation. Left on, it would skip the icon,
        // document or preview writer asked for, and the call would still return true.
        images->cardsOnly = false;
        // The other writers are switched off in this snapshot only. Their pending flags on the
        // slots stay set for a later commit.
        for (Pending writer : {&ImageDiskSnapshot::icon, &ImageDiskSnapshot::doc2, &ImageDiskSnapshot::doc,
                               &ImageDiskSnapshot::preview, &ImageDiskSnapshot::cards})
            if (writer != only) (*images).*writer = false;
        const bool ok = runImageWritesBeforeImport(*images, error) && runImageWritesAfterImport(*images, error);
        // Applied after a failure too. The done flags decide slot by slot, so a writer that failed
        // stays pending.
        pictures.applyImageDiskResult(*images);
        return ok;
    }
};

// Copies the pending slots with their paths, so that the writers need neither the owner nor the
// slots afterwards. The pictures are shared pointers: the copy holds the same objects, which is
// what lets applyImageDiskResult compare them later.
std::shared_ptr<ItemPictures::ImageDiskSnapshot> ItemPictures::takeImageDiskSnapshot() {
    auto images = std::make_shared<ImageDiskSnapshot>();
    images->store = owner_.context();
    images->deviceID = owner_.deviceID();
    // Held by shared pointer, so the keys live as long as the snapshot, on whatever thread it is
    // used.
    images->dataKeys = services_.vault()->dataKeys();
    images->cardsOnly = owner_.isItemInCreationState();
    if (cacheIconToBeSaved_) {
        images->icon = true;
        images->hasIconFile = owner_.hasIconFile();
        images->iconImage = cacheIcon_;
        images->iconURL = owner_.urlForFileType(FileTypeItemIcon);
        images->iconCacheURL = owner_.urlForFileType(FileTypeItemIconCache);
    }
    // Both document images take their compression from the item's one file name, so it is worked
    // out once for the two.
    if (cacheImageFileTypeDocToBeSaved2_ || cacheImageFileTypeDocToBeSaved_)
        images->docCompression = compressionTypeForFile();
    if (cacheImageFileTypeDocToBeSaved2_) {
        images->doc2 = true;
        images->doc2Image = cacheImageFileTypeDoc2_;
        images->doc2URL = owner_.urlForFileType(FileTypeFileDocument2);
    }
    if (cacheImageFileTypeDocToBeSaved_) {
        images->doc = true;
        images->docImage = cacheImageFileTypeDoc_;
        images->docURL = owner_.urlForFileType(FileTypeFileDocument);
    }
    if (cachePreviewDocToBeSaved_) {
        images->preview = true;
        images->previewImage = cachePreviewDoc_;
        images->previewURL = owner_.urlForFileType(FileTypePreviewFileDocument);
    }
    if (cacheFulSizeCardToBeSaved_) {
        images->cards = true;
        images->withTitle = SystemVersionManager::isIphone();
        images->cardImage = cacheFullSizeCard_;
        images->titleImage = cacheFullSizeCardTitle_;
        // The encodings are taken only if they were started for the very picture now in the slot,
        // compared by pointer. Without them the writers fit and encode the card themselves.
        if (cardEncodings_ && cardEncodings_->card() == cacheFullSizeCard_) images->cardEncodings = cardEncodings_;
        images->cardURL = owner_.urlForFileType(FileTypeThumbnailCardSpringBoard);
        images->listURL = owner_.urlForFileType(FileTypeThumbnailCardListMode);
        images->titleURL = owner_.urlForFileType(FileTypeThumbnailCardTitleSpringBoard);
    }
    return images;
}

// Stops at the first failure but keeps the done flags set so far. If the icon is written and the
// second document image fails, applyImageDiskResult clears the icon's flag, while both document
// images stay pending for the next try.
bool ItemPictures::runImageWritesBeforeImport(ImageDiskSnapshot& s, platform::Error* error) {
    // Returns true without setting a done flag, so the icon and document slots of an item still in
    // creation stay pending.
    if (s.cardsOnly) return true;
    if (s.icon) {
        if (s.hasIconFile) {
            if (!writeImage(s.iconImage, 0, FileTypeItemIcon, s.iconURL, s.deviceID, *s.dataKeys, s.store))
                return platform::fail(error, writeError("the item's icon could not be written"));
            if (!writeImage(s.iconImage, 0, FileTypeItemIconCache, s.iconCacheURL, s.deviceID, *s.dataKeys, s.store))
                return platform::fail(error, writeError("the item's icon cache could not be written"));
        } else {
            if (s.iconURL && file_information::fileExist(*s.iconURL)) s.store->removeFile(*s.iconURL, nullptr);
            if (s.iconCacheURL && file_information::fileExist(*s.iconCacheURL))
                file_structure::removeFile(*s.iconCacheURL);
        }
        // One flag for both icon files: when the cache copy fails, the function has already
        // returned, and the next commit writes the icon and its cache again.
        s.iconDone = true;
    }
    if (s.doc2) {
        if (!writeImage(s.doc2Image, s.docCompression, FileTypeFileDocument2, s.doc2URL, s.deviceID, *s.dataKeys,
                        s.store))
            return platform::fail(error, writeError("the second document image could not be written"));
        s.doc2Done = true;
    }
    if (s.doc) {
        if (!writeImage(s.docImage, s.docCompression, FileTypeFileDocument, s.docURL, s.deviceID, *s.dataKeys, s.store))
            return platform::fail(error, writeError("the document image could not be written"));
        s.docDone = true;
    }
    return true;
}

bool ItemPictures::runImageWritesAfterImport(ImageDiskSnapshot& s, platform::Error* error) {
    // cardsOnly holds back the preview but not the cards below, which are the one thing written
    // for an item still in creation.
    if (s.preview && !s.cardsOnly) {
        if (!writeImage(s.previewImage, ItemInterationController::compressionForCache(), FileTypePreviewFileDocument,
                        s.previewURL, s.deviceID, *s.dataKeys, s.store))
            return platform::fail(error, writeError("the document preview could not be written"));
        s.previewDone = true;
    }
    if (s.cards) {
        // Made ahead, the fitted card and the list's picture carry their
        // encodings: the same files, only encrypted and written here.
        const CardFileEncodings::Encoded* ahead = s.cardEncodings ? &s.cardEncodings->get() : nullptr;
        // The pictures made ahead were fitted earlier. If the expected size of either type has
        // changed since then, both are dropped and the writer fits the card anew from cardImage.
        if (ahead && !(ahead->card && fitsItsType(*ahead->card, FileTypeThumbnailCardSpringBoard) &&
                       fitsItsType(*ahead->list, FileTypeThumbnailCardListMode)))
            ahead = nullptr;
        auto card = writeImage(ahead ? ahead->card : s.cardImage, ItemInterationController::compressionForCache(),
                               FileTypeThumbnailCardSpringBoard, s.cardURL, s.deviceID, *s.dataKeys, s.store);
        // The list thumbnail is the card as written, made smaller, in PNG.
        auto list = card ? writeImage(ahead ? ahead->list : card, 0, FileTypeThumbnailCardListMode, s.listURL,
                                      s.deviceID, *s.dataKeys, s.store)
                         : nullptr;
        // Stays true when no title is wanted, so its absence is not an error. When one is wanted,
        // a null titleImage makes writeImage return null and the whole set fails.
        bool title = true;
        if (list && s.withTitle)
            title = writeImage(s.titleImage, ItemInterationController::compressionForCache(),
                               FileTypeThumbnailCardTitleSpringBoard, s.titleURL, s.deviceID, *s.dataKeys,
                               s.store) != nullptr;
        // A single missing file fails the set. cardsDone stays false, so the next commit writes
        // the whole set again, including files that did reach the disk.
        if (!card || !list || !title)
            return platform::fail(error, writeError("the card thumbnails could not be written"));
        s.cardsDone = true;
    }
    return true;
}

// Lists the paths of the slots that were pending, whether or not their write succeeded. The icon's
// paths are there too when its files were to be removed. Slots that were not pending left their
// paths empty and are skipped.
std::vector<fs::path> ItemPictures::imagePathsOf(const ImageDiskSnapshot& s) {
    std::vector<fs::path> paths;
    for (const auto& path : {s.iconURL, s.iconCacheURL, s.doc2URL, s.docURL, s.previewURL, s.cardURL, s.listURL,
                             s.titleURL})
        if (path) paths.push_back(*path);
    return paths;
}

// Slot and snapshot are compared by pointer. Say the snapshot holds picture A and setCacheIcon
// puts in B during the write: A is on disk, but the slot no longer holds it, so the flag stays set
// and B is written by the next commit.
void ItemPictures::applyImageDiskResult(const ImageDiskSnapshot& s) {
    // A slot replaced while the worker wrote stays pending with its new image.
    if (s.iconDone && cacheIcon_ == s.iconImage) cacheIconToBeSaved_ = false;
    if (s.doc2Done && cacheImageFileTypeDoc2_ == s.doc2Image) cacheImageFileTypeDocToBeSaved2_ = false;
    if (s.docDone && cacheImageFileTypeDoc_ == s.docImage) cacheImageFileTypeDocToBeSaved_ = false;
    if (s.previewDone && cachePreviewDoc_ == s.previewImage) cachePreviewDocToBeSaved_ = false;
    // The card and its title share one flag, so both must be unchanged before it is cleared. A new
    // title alone keeps the set pending.
    if (s.cardsDone && cacheFullSizeCard_ == s.cardImage && cacheFullSizeCardTitle_ == s.titleImage) {
        cacheFulSizeCardToBeSaved_ = false;
        // Has an effect only because the flag was cleared just above: resetCacheFullSizeCard
        // leaves a pending card alone. The other slots keep their pictures after the write, and
        // getIcon goes on serving the icon from its slot.
        resetCacheFullSizeCard();
    }
}

ItemPictures::ItemPictures(ItemInterationController& owner, const ItemServices& services)
    : owner_(owner), services_(services) {}

ItemPictures::~ItemPictures() = default;

// ---- Slots ----

void ItemPictures::setCacheIcon(const ImagePtr& image) {
    platform::assertMainQueue();
    cacheIcon_ = image;
    // The flag is kept apart from the picture because an empty slot can be pending too:
    // setIconAtURL uses that to have the icon removed.
    cacheIconToBeSaved_ = true;
}

void ItemPictures::setCacheFullSizeCard(const ImagePtr& image) {
    platform::assertMainQueue();
    cacheFullSizeCard_ = image;
    cacheFulSizeCardToBeSaved_ = true;
    // Its files are made meanwhile: the commit that writes them follows.
    cardEncodings_ = image ? CardFileEncodings::start(image) : nullptr;
}

// Sets the same flag as the card, so the next commit writes the whole set. The card slot must be
// filled by then, because a null card fails the write.
void ItemPictures::setCacheFullSizeCardTitle(const ImagePtr& image) {
    platform::assertMainQueue();
    cacheFullSizeCardTitle_ = image;
    cacheFulSizeCardToBeSaved_ = true;
}

void ItemPictures::resetCacheFullSizeCard() {
    platform::assertMainQueue();
    // A card not yet written is kept, since dropping it would leave the commit with a set flag and
    // no picture to write.
    if (cacheFulSizeCardToBeSaved_) return;
    cacheFullSizeCard_.reset();
    cardEncodings_.reset();
    cacheFullSizeCardTitle_.reset();
}

void ItemPictures::clearCacheInformation() {
    platform::assertMainQueue();
    // The flag has to go first, or resetCacheFullSizeCard would return early and keep the card.
    // Pictures not yet written are given up here, together with the pending import and file
    // information of the item's files.
    cacheFulSizeCardToBeSaved_ = false;
    resetCacheFullSizeCard();
    cachePreviewDoc_.reset();
    cachePreviewDocToBeSaved_ = false;
    cacheImageFileTypeDoc_.reset();
    cacheImageFileTypeDocToBeSaved_ = false;
    cacheImageFileTypeDoc2_.reset();
    cacheImageFileTypeDocToBeSaved2_ = false;
    cacheIcon_.reset();
    cacheIconToBeSaved_ = false;
    owner_.files().clearPendingImport();
    owner_.files().clearPendingFileInfo();
}

bool ItemPictures::setImageNamedForFileTypeDocSecondImage(const std::string& name, const ImagePtr& image,
                                                                     const ImagePtr& secondImage,
                                                                     platform::Error* error) {
    platform::assertMainQueue();
    // The name comes first because setting it can fail, and at this point no slot has been changed
    // yet.
    if (!owner_.setFileName(name, error)) return false;
    owner_.forgetDocumentType();
    cacheImageFileTypeDoc_ = image;
    cacheImageFileTypeDocToBeSaved_ = true;
    // For an item without a second document, secondImage is ignored and its slot stays untouched.
    if (owner_.hasFileDocument2()) {
        cacheImageFileTypeDoc2_ = secondImage;
        if (secondImage) cacheImageFileTypeDocToBeSaved2_ = true;
    }
    owner_.changeOccuredAndIsVisibleInThumbnail(true, false);
    return true;
}

int ItemPictures::compressionTypeForFile() {
    platform::assertMainQueue();
    const auto name = owner_.fileName();
    if (!name) return 1;
    const std::string extension = fs::path(*name).extension().string();
    // "scan.png" gives 0, the value with which the list thumbnail is written as PNG. "scan.jpg"
    // gives 1, as does an item without a file name.
    return extension == ".png" || extension == ".PNG" ? 0 : 1;
}

// ---- Writers ----

ImagePtr ItemPictures::saveImageOnDisk(const ImagePtr& image, int compression,
                                                                             int type) {
    platform::assertMainQueue();
    if (!image) return nullptr;
    // Writes at once and leaves the slots and their pending flags alone. The paths and the device
    // come from the live owner, which ties this to the main queue; the commit's writers use a
    // snapshot for that reason. The result is the fitted picture, or null if the write failed.
    return writeImage(image, compression, type, owner_.urlForFileType(type), owner_.deviceID(), services_.dataKeys(),
                      owner_.context());
}

bool ItemPictures::commitOnDiskIcon(platform::Error* error) {
    platform::assertMainQueue();
    // Nothing pending counts as success, here and in the four writers that follow. Otherwise a
    // fresh snapshot is taken, this one writer runs on the calling thread, and the flag is cleared
    // if the write succeeded.
    return cacheIconToBeSaved_ ? ImageDiskSnapshot::runAlone(*this, &ImageDiskSnapshot::icon, error) : true;
}

bool ItemPictures::commitOnDiskImageDocFile(platform::Error* error) {
    platform::assertMainQueue();
    return cacheImageFileTypeDocToBeSaved_ ? ImageDiskSnapshot::runAlone(*this, &ImageDiskSnapshot::doc, error) : true;
}

bool ItemPictures::commitOnDiskImageDocFile2(platform::Error* error) {
    platform::assertMainQueue();
    return cacheImageFileTypeDocToBeSaved2_ ? ImageDiskSnapshot::runAlone(*this, &ImageDiskSnapshot::doc2, error)
                                            : true;
}

bool ItemPictures::commitOnDiskDocumentPreview(platform::Error* error) {
    platform::assertMainQueue();
    return cachePreviewDocToBeSaved_ ? ImageDiskSnapshot::runAlone(*this, &ImageDiskSnapshot::preview, error) : true;
}

bool ItemPictures::commitOnDiskCacheFullSizeCard(platform::Error* error) {
    platform::assertMainQueue();
    // Success also releases the card, its title and the encodings, so a later getCacheFullSizeCard
    // reads the picture from disk again.
    return cacheFulSizeCardToBeSaved_ ? ImageDiskSnapshot::runAlone(*this, &ImageDiskSnapshot::cards, error) : true;
}

bool ItemPictures::setIconCacheOnDisk(const ImagePtr& image) {
    platform::assertMainQueue();
    return saveImageOnDisk(image, 0, FileTypeItemIconCache) != nullptr;
}

bool ItemPictures::generateCacheIconIfNecessary() {
    platform::assertMainQueue();
    // hasIcon is true for a default icon as well as for an icon file, so a built-in icon gets a
    // cache file too. When getIcon gives null, nothing is written.
    if (owner_.hasIcon()) setIconCacheOnDisk(getIcon());
    return true;
}

bool ItemPictures::prepareThumbnailAndMiniatureWithoutSavingInDB() {
    platform::assertMainQueue();
    prepareThumbnailAndMiniatureWithoutSavingInDB_ = true;
    // The flag is raised only for the length of this commit. The result is kept in a local so that
    // the flag is down again before the caller goes on.
    const bool committed = owner_.commitChangesWithChangeNotification(false);
    prepareThumbnailAndMiniatureWithoutSavingInDB_ = false;
    return committed;
}

// ---- The icon and card slots as readers see them ----

ImagePtr ItemPictures::getIcon() {
    platform::assertMainQueue();
    // The slot wins over what is stored, so an icon just set is seen before the commit has written
    // it. After that comes the default icon for items without an icon file, and the stored file
    // for the rest.
    if (cacheIcon_) return cacheIcon_;
    if (!owner_.hasIconFile()) {
        const auto icon = owner_.informationIsNotAvailable() ? std::nullopt : owner_.item()->defaultIcon();
        return icon ? AppImageResources::imageNamed(*icon) : nullptr;
    }
    return owner_.getImageForDocumentType(FileTypeItemIcon);
}

void ItemPictures::setIconAtURL(const ImagePtr& image, const std::optional<std::string>& url) {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return;
    // A built-in icon gives way, also one whose picture this build lacks.
    const bool builtIn = owner_.hasDefaultIcon();
    if (owner_.item()->defaultIcon()) owner_.item()->setdefaultIcon(std::nullopt);
    if (builtIn) owner_.changeOccuredAndIsVisibleInThumbnail(true, false);
    if (image) {
        const auto current = owner_.iconURL();
        // The same address as the stored one means that the icon has not changed, so the new
        // picture is not put in the slot. Without an address there is nothing to compare, and the
        // picture is set.
        if (current && url && *current == *url) return;
        // By now the default icon has been cleared, so it no longer counts here and only an icon
        // file can make hasIcon true.
        if (!owner_.hasIcon()) owner_.item()->setHAS_CUSTOM_BACKGROUND(true);
        owner_.item()->setencIconURL(url ? services_.files().encryptStringForDeviceRef(*url, owner_.deviceID())
                                 : std::nullopt);
        setCacheIcon(image);
        owner_.changeOccuredAndIsVisibleInThumbnail(true, false);
        return;
    }
    if (owner_.hasIconFile()) {
        // Marks the slot as pending although it is emptied below. The commit removes the icon's
        // files when its snapshot then finds hasIconFile false.
        cacheIconToBeSaved_ = true;
        owner_.item()->setHAS_CUSTOM_BACKGROUND(false);
        owner_.changeOccuredAndIsVisibleInThumbnail(true, false);
    }
    if (owner_.item()->encIconURL()) owner_.item()->setencIconURL(std::nullopt);
    // Otherwise getIcon would go on returning the former picture from the slot.
    cacheIcon_.reset();
}

ImagePtr ItemPictures::getCacheFullSizeCard() {
    platform::assertMainQueue();
    // The stored picture is kept in the slot without setting the pending flag, so a commit does
    // not write it back because of this call. resetCacheFullSizeCard lets it go.
    if (!cacheFullSizeCard_) cacheFullSizeCard_ = owner_.getImageForDocumentType(FileTypeImageFullScreen);
    return cacheFullSizeCard_;
}

void ItemPictures::deprecateThumbnailInformation() {
    platform::assertMainQueue();
    cacheIcon_.reset();
    // These files are moved aside and not deleted, so that a reader can still show the old card
    // while its thumbnail is being made. The preview cache is simply removed.
    for (int type : {FileTypeItemIconCache, FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                     FileTypeThumbnailCardTitleSpringBoard})
        owner_.deprecateFileType(type);
    owner_.removeItemPreviewCache();
}

}  // namespace kestrin
