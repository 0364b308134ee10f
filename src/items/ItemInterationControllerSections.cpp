// ItemInterationController: the sections whose work its collaborators do,
// each made on first use, and the forwards to them.
#include "items/ItemCommit.h"
#include "items/ItemFiles.h"
#include "items/ItemInterationController.h"
#include "items/ItemPictureReader.h"
#include "items/ItemPictures.h"
#include "items/ItemSearchReader.h"
#include "items/ItemServices.h"
#include "platform/dispatch/MainQueueCheck.h"

namespace fs = std::filesystem;

namespace kestrin {

// Serves as the public face of one item and hands the work to five section objects for commits,
// files, picture storage, picture reading and search. Each section is built by its accessor on the
// first call that needs it, from the controller and services(), and is then reused, so state set
// through one forward is seen by later ones. Const queries look at the stored pointer directly and
// answer false or an empty value when the section does not exist yet. A few helpers that need no
// item state are called on the section class itself and create nothing.
ItemInterationController::ItemInterationController(Token) {}

// The body runs before any member is destroyed, so the section objects still exist while
// removeNotification() does its work. Moving that call into a member's own destructor would lose
// this guarantee.
ItemInterationController::~ItemInterationController() { removeNotification(); }

// ---- Change flags and commit ----

ItemCommit& ItemInterationController::itemCommit() {
    // The test and the assignment are not guarded by a lock, so the first call on a controller
    // must not overlap with another one. Later calls find commit_ set and return the same object,
    // which is what lets the change flags build up between a change and its commit.
    if (!commit_) commit_ = std::make_unique<ItemCommit>(*this, services());
    return *commit_;
}

// Shorthand for the three-argument form below with favoriteCriteria fixed to false. Use the longer
// form when a change affects the favorites, since this one cannot report it.
void ItemInterationController::changeOccuredAndIsVisibleInThumbnail(bool visibleInThumbnail, bool impactCategoryCount) {
    platform::assertMainQueue();
    itemCommit().changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(visibleInThumbnail,
                                                                                         impactCategoryCount, false);
}

// This form makes no main queue check of its own, unlike the two-argument one above. Like that one
// it goes through itemCommit(), so the first reported change is also what creates the commit
// section.
void ItemInterationController::changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(
    bool visibleInThumbnail, bool impactCategoryCount, bool favoriteCriteria) {
    itemCommit().changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(
        visibleInThumbnail, impactCategoryCount, favoriteCriteria);
}

// These const queries must not call itemCommit(), which may assign commit_. With no commit section
// nothing has been reported through this controller, so false is the right answer: on a fresh
// controller hasBeenUpdated() gives false and commit_ stays null, and once a change has been
// reported the answer comes from the section.
bool ItemInterationController::hasBeenUpdated() const { return commit_ && commit_->hasBeenUpdated(); }
bool ItemInterationController::requiereThumbnailRegeneration() const {
    return commit_ && commit_->requiereThumbnailRegeneration();
}
bool ItemInterationController::requiereCategoryCountRegeneration() const {
    return commit_ && commit_->requiereCategoryCountRegeneration();
}
bool ItemInterationController::requiereFavoriteCountChange() const {
    return commit_ && commit_->requiereFavoriteCountChange();
}
// Both deletion queries follow the same rule: without a commit section they say false. Asking them
// is therefore cheap for items that are only displayed, because no section is built.
bool ItemInterationController::mustBeDeleted() const { return commit_ && commit_->mustBeDeleted(); }
bool ItemInterationController::hasBeenDeleted() const { return commit_ && commit_->hasBeenDeleted(); }
// A save that goes through this controller needs the commit section first, so a null commit_ means
// none was started here.
bool ItemInterationController::isSavingOnDisk() const { return commit_ && commit_->isSavingOnDisk(); }

// Ends in the same section call as the context variant below, with the main queue check added in
// front. Callers on the main queue should prefer this one, because a call from elsewhere is caught
// by the check before the commit begins.
bool ItemInterationController::commitChangesWithChangeNotification(bool notify, platform::Error* error) {
    platform::assertMainQueue();
    return itemCommit().commitChangesWithChangeNotificationFromContext(notify, error);
}

// The string parameter is unnamed and has no effect: two calls that differ only in it do the same
// thing. What matters to a caller is that no queue check is made at this level.
bool ItemInterationController::commitChangesWithChangeNotificationFromContext(bool notify, const std::string&,
                                                                              platform::Error* error) {
    return itemCommit().commitChangesWithChangeNotificationFromContext(notify, error);
}

// There is no return value and no error parameter, so code following the call must not assume that
// the changes are already on disk.
void ItemInterationController::commitChangesWithChangeNotificationAsynch(bool notify,
                                                                         const CommitCompletion& completion) {
    itemCommit().commitChangesWithChangeNotificationAsynch(notify, completion);
}

bool ItemInterationController::firstMainThreadCommitOperation() {
    return itemCommit().firstMainThreadCommitOperation();
}

bool ItemInterationController::saveChangeOnDisk(platform::Error* error) { return itemCommit().saveChangeOnDisk(error); }

bool ItemInterationController::dataChangesAndThumbnailAreUpToDateNowWithSendNotification(bool notify,
                                                                                         platform::Error* error) {
    return itemCommit().dataChangesAndThumbnailAreUpToDateNowWithSendNotification(notify, error);
}

// The file information and the imported document are committed by the commit section, while the
// icon, document images, preview and full-size card are committed by the picture section further
// down. Look in the matching section when changing one of these steps.
bool ItemInterationController::commitOnDiskFileInfo(platform::Error* error) {
    return itemCommit().commitOnDiskFileInfo(error);
}

bool ItemInterationController::commitOnDiskImportDoc(platform::Error* error) {
    return itemCommit().commitOnDiskImportDoc(error);
}

// ---- Item files, sizes and working copies ----

ItemFiles& ItemInterationController::files() {
    // Because this accessor may assign files_, it cannot be const, and neither can the forwards
    // that use it, even those that merely ask for a path or a size.
    if (!files_) files_ = std::make_unique<ItemFiles>(*this, services());
    return *files_;
}

using OptionalPath = std::optional<fs::path>;

// The result is optional, and a path that is present does not prove that the file exists. The
// thumbnail code therefore tests the optional first and the file second before it reads.
OptionalPath ItemInterationController::urlForFileType(int type) { return files().urlForFileType(type); }
OptionalPath ItemInterationController::urlForItemDir() { return files().urlForItemDir(); }
OptionalPath ItemInterationController::urlForItemCacheDir() { return files().urlForItemCacheDir(); }
bool ItemInterationController::fileExistForType(int type) { return files().fileExistForType(type); }
platform::Value ItemInterationController::fileInfo() { return files().fileInfo(); }
void ItemInterationController::updateCountInfo() { files().updateCountInfo(); }
bool ItemInterationController::isBundleFileComplete() { return files().isBundleFileComplete(); }
bool ItemInterationController::needCoordination() { return files().needCoordination(); }

bool ItemInterationController::setFileName(const std::optional<std::string>& name, platform::Error* error) {
    return files().setFileName(name, error);
}

bool ItemInterationController::setDocFileNamedAtURL(const std::string& name, const fs::path& url, IncomingFile how,
                                                    platform::Error* error) {
    return files().setDocFileNamedAtURL(name, url, how, error);
}

// Returns a reference, so the fallback has to outlive the call. Writing std::nullopt in the
// conditional instead would build a temporary and leave the caller with a dangling reference.
const OptionalPath& ItemInterationController::cacheFileToImport() const {
    // One constant empty path is shared by all controllers. It is const, so no caller can put a
    // value into it that would then show up for other items.
    static const OptionalPath none;
    return files_ ? files_->cacheFileToImport() : none;
}
// The flags about the pending import read as false when no file section exists, in step with
// cacheFileToImport(), which is empty in that case. Checking them never creates the section.
bool ItemInterationController::cacheFileToImportToBeSaved() const {
    return files_ && files_->cacheFileToImportToBeSaved();
}
bool ItemInterationController::cacheFileToImportIsCopied() const {
    return files_ && files_->cacheFileToImportIsCopied();
}
bool ItemInterationController::cacheFileInfoToBeSaved() const { return files_ && files_->cacheFileInfoToBeSaved(); }

int64_t ItemInterationController::fileSizeForFileType(int type) { return files().fileSizeForFileType(type); }
int64_t ItemInterationController::fileSize() { return files().fileSize(); }
std::string ItemInterationController::itemSize() { return files().itemSize(); }
std::string ItemInterationController::groupedItemSize() { return files().groupedItemSize(); }
// Formats the size it is given and not that of this item, which is why it is called on the class.
// No file section is created, so it also suits totals over several items.
std::string ItemInterationController::groupedItemSizeForSize(int64_t size) {
    return ItemFiles::groupedItemSizeForSize(size);
}
int64_t ItemInterationController::itemFileSize() { return files().itemFileSize(); }
bool ItemInterationController::isItemFileTooBigForCloudKit() { return files().isItemFileTooBigForCloudKit(); }
bool ItemInterationController::isMarkedTooBigForCloudKit() { return files().isMarkedTooBigForCloudKit(); }
void ItemInterationController::removeAllFile() { files().removeAllFile(); }
void ItemInterationController::removeCacheFile() { files().removeCacheFile(); }

OptionalPath ItemInterationController::temporaryDirectory() { return files().temporaryDirectory(); }
OptionalPath ItemInterationController::fileNotEncryptedOnDisk(bool second) {
    return files().fileNotEncryptedOnDisk(second);
}
void ItemInterationController::clearFileNotEncryptedOnDiskIfNecessary() {
    files().clearFileNotEncryptedOnDiskIfNecessary();
}
// Called on the class with no item passed, unlike clearFileNotEncryptedOnDiskIfNecessary() above,
// which goes through this controller's own file section. Do not use it where just one item is
// meant.
void ItemInterationController::clearAllFilesNotEncryptedOnDisk() { ItemFiles::clearAllFilesNotEncryptedOnDisk(); }
OptionalPath ItemInterationController::temporaryPath() { return files().temporaryPath(); }
OptionalPath ItemInterationController::importPath(bool second) { return files().importPath(second); }
OptionalPath ItemInterationController::URLForSecurePicture() { return files().URLForSecurePicture(); }
OptionalPath ItemInterationController::URLForFile() { return files().URLForFile(); }
OptionalPath ItemInterationController::previewItemURL() { return files().previewItemURL(); }
OptionalPath ItemInterationController::printableFile() { return files().printableFile(); }
OptionalPath ItemInterationController::printableFileForDoubleScanCard() {
    return files().printableFileForDoubleScanCard();
}
bool ItemInterationController::saveFileInfo() { return files().saveFileInfo(); }

// Both pointers are passed on untouched, so the rules about null and about what is filled in on
// failure are those of the file section.
bool ItemInterationController::exportFileToDocumentDirectory(std::vector<fs::path>* written, platform::Error* error) {
    return files().exportFileToDocumentDirectory(written, error);
}

void ItemInterationController::exportFileToDocumentDirectoryAsynchWithCompletionBlock(
    const ExportCompletion& completion) {
    files().exportFileToDocumentDirectoryAsynchWithCompletionBlock(completion);
}

void ItemInterationController::solveConflictInKeepingCurrentVersionForURL(const fs::path& url) {
    files().solveConflictInKeepingCurrentVersionForURL(url);
}

// ---- Pictures ----

ItemPictures& ItemInterationController::pictures() {
    // Holds the pictures kept in memory together with their to-be-saved flags, so the setters and
    // the commit calls must reach the same object. Replacing pictures_ between a setter and its
    // commit would drop the pending pictures.
    if (!pictures_) pictures_ = std::make_unique<ItemPictures>(*this, services());
    return *pictures_;
}

ItemPictureReader& ItemInterationController::pictureReader() {
    // Kept apart from pictures_, so reading a thumbnail by status does not by itself make this
    // accessor build the storage section. Unlike the other picture section, it has no const query
    // here that tests the pointer, so each forward to it may create it.
    if (!pictureReader_) pictureReader_ = std::make_unique<ItemPictureReader>(*this, services());
    return *pictureReader_;
}

using ImagePtr = ItemInterationController::ImagePtr;

// A reference to a shared pointer is returned, so the empty case needs an object with static
// lifetime, as for the import path above. The getters for the other cached pictures repeat this
// pattern, each with its own static.
const ImagePtr& ItemInterationController::cacheIcon() const {
    static const ImagePtr none;
    return pictures_ ? pictures_->cacheIcon() : none;
}
bool ItemInterationController::cacheIconToBeSaved() const { return pictures_ && pictures_->cacheIconToBeSaved(); }
// Setting a picture creates the section when needed, even if the image is null. From then on
// cacheIcon() and cacheIconToBeSaved() answer from the section and no longer from their defaults.
void ItemInterationController::setCacheIcon(const ImagePtr& image) { pictures().setCacheIcon(image); }
const ImagePtr& ItemInterationController::cacheImageFileTypeDoc() const {
    static const ImagePtr none;
    return pictures_ ? pictures_->cacheImageFileTypeDoc() : none;
}
// The second document image has its own getter and flag below, so the two sides of a double scan
// are tracked separately. Code that checks for pending pictures has to ask for both.
bool ItemInterationController::cacheImageFileTypeDocToBeSaved() const {
    return pictures_ && pictures_->cacheImageFileTypeDocToBeSaved();
}
const ImagePtr& ItemInterationController::cacheImageFileTypeDoc2() const {
    static const ImagePtr none;
    return pictures_ ? pictures_->cacheImageFileTypeDoc2() : none;
}
bool ItemInterationController::cacheImageFileTypeDocToBeSaved2() const {
    return pictures_ && pictures_->cacheImageFileTypeDocToBeSaved2();
}
const ImagePtr& ItemInterationController::cachePreviewDoc() const {
    static const ImagePtr none;
    return pictures_ ? pictures_->cachePreviewDoc() : none;
}
bool ItemInterationController::cachePreviewDocToBeSaved() const {
    return pictures_ && pictures_->cachePreviewDocToBeSaved();
}
const ImagePtr& ItemInterationController::cacheFullSizeCard() const {
    static const ImagePtr none;
    return pictures_ ? pictures_->cacheFullSizeCard() : none;
}
const ImagePtr& ItemInterationController::cacheFullSizeCardTitle() const {
    static const ImagePtr none;
    return pictures_ ? pictures_->cacheFullSizeCardTitle() : none;
}
bool ItemInterationController::cacheFulSizeCardToBeSaved() const {
    return pictures_ && pictures_->cacheFulSizeCardToBeSaved();
}
void ItemInterationController::setCacheFullSizeCard(const ImagePtr& image) { pictures().setCacheFullSizeCard(image); }
void ItemInterationController::setCacheFullSizeCardTitle(const ImagePtr& image) {
    pictures().setCacheFullSizeCardTitle(image);
}
// Resetting and clearing go through pictures() and not through the pointer, so a controller that
// has no picture section yet gets one here.
void ItemInterationController::resetCacheFullSizeCard() { pictures().resetCacheFullSizeCard(); }
void ItemInterationController::clearCacheInformation() { pictures().clearCacheInformation(); }
// Takes both document images in one call, in the order first then second. They have the same type,
// so the compiler does not notice when they are swapped.
bool ItemInterationController::setImageNamedForFileTypeDocSecondImage(const std::string& name, const ImagePtr& image,
                                                                      const ImagePtr& secondImage,
                                                                      platform::Error* error) {
    return pictures().setImageNamedForFileTypeDocSecondImage(name, image, secondImage, error);
}
int ItemInterationController::compressionTypeForFile() { return pictures().compressionTypeForFile(); }
// Compression comes before the file type and both are plain int, so swapped arguments compile
// without a warning. The compression value is of the kind compressionTypeForFile() returns, and
// the type is a file type as used by urlForFileType().
ImagePtr ItemInterationController::saveImageOnDisk(const ImagePtr& image, int compression, int type) {
    return pictures().saveImageOnDisk(image, compression, type);
}
// The picture commits share one shape, a bool for success plus an optional place for the error, so
// a caller can chain them and stop at the first false.
bool ItemInterationController::commitOnDiskIcon(platform::Error* error) { return pictures().commitOnDiskIcon(error); }
bool ItemInterationController::commitOnDiskImageDocFile(platform::Error* error) {
    return pictures().commitOnDiskImageDocFile(error);
}
bool ItemInterationController::commitOnDiskImageDocFile2(platform::Error* error) {
    return pictures().commitOnDiskImageDocFile2(error);
}
bool ItemInterationController::commitOnDiskDocumentPreview(platform::Error* error) {
    return pictures().commitOnDiskDocumentPreview(error);
}
bool ItemInterationController::commitOnDiskCacheFullSizeCard(platform::Error* error) {
    return pictures().commitOnDiskCacheFullSizeCard(error);
}
bool ItemInterationController::setIconCacheOnDisk(const ImagePtr& image) {
    return pictures().setIconCacheOnDisk(image);
}
bool ItemInterationController::generateCacheIconIfNecessary() { return pictures().generateCacheIconIfNecessary(); }
bool ItemInterationController::prepareThumbnailAndMiniatureWithoutSavingInDB() {
    return pictures().prepareThumbnailAndMiniatureWithoutSavingInDB();
}
// Without a picture section no preparation can have been started through this controller, so both
// progress queries say false. They are const and can be polled without building anything.
bool ItemInterationController::isPreparingThumbnailAndMiniatureWithoutSavingInDB() const {
    return pictures_ && pictures_->isPreparingThumbnailAndMiniatureWithoutSavingInDB();
}
bool ItemInterationController::isRefreshingCacheFileStatusInBackground() const {
    return pictures_ && pictures_->isRefreshingCacheFileStatusInBackground();
}
ImagePtr ItemInterationController::getImageForDocumentType(int type) {
    return pictureReader().getImageForDocumentType(type);
}
// Gives 0 when no file type fits the ratio, so the result must be tested before it is used as a
// type. imageForRatio() does this and moves on to the next larger ratio.
int ItemInterationController::fileTypeForImageRatio(int ratio) { return pictureReader().fileTypeForImageRatio(ratio); }
ImagePtr ItemInterationController::imageForRatio(int ratio) { return pictureReader().imageForRatio(ratio); }
ImagePtr ItemInterationController::thumbnailCard() { return pictureReader().thumbnailCard(); }
ImagePtr ItemInterationController::thumbnailListModeCard() { return pictureReader().thumbnailListModeCard(); }
ImagePtr ItemInterationController::cardThumbnailForInListMode(bool listMode) {
    return pictureReader().cardThumbnailForInListMode(listMode);
}
ImagePtr ItemInterationController::cardThumbnailWithStatusListMode(uint32_t status, bool listMode) {
    return pictureReader().cardThumbnailWithStatusListMode(status, listMode);
}
// Yields an image resource name and not a file path, and nothing at all for a status that has no
// picture, such as OK. errorCardStatusInListMode() turns that missing name into a null image.
std::optional<std::string> ItemInterationController::errorFileResourceForStatusInListMode(uint32_t status,
                                                                                          bool listMode) {
    return pictureReader().errorFileResourceForStatusInListMode(status, listMode);
}
ImagePtr ItemInterationController::errorCardStatusInListMode(uint32_t status, bool listMode) {
    return pictureReader().errorCardStatusInListMode(status, listMode);
}
ImagePtr ItemInterationController::cardThumbnailExplainingErrorInCaseCannotBeRead() {
    return pictureReader().cardThumbnailExplainingErrorInCaseCannotBeRead();
}
std::optional<std::filesystem::path> ItemInterationController::urlCardThumbnailExplainingErrorInCaseCannotBeRead() {
    return pictureReader().urlCardThumbnailExplainingErrorInCaseCannotBeRead();
}
ImagePtr ItemInterationController::thumbnailListModeCardOrIconIfAvailable() {
    return pictureReader().thumbnailListModeCardOrIconIfAvailable();
}
ImagePtr ItemInterationController::thumbnailListModeIcon() { return pictureReader().thumbnailListModeIcon(); }
bool ItemInterationController::hasDefaultIcon() { return pictureReader().hasDefaultIcon(); }
bool ItemInterationController::hasIcon() { return pictureReader().hasIcon(); }
// The icon itself comes from the picture section, while the questions around it, such as
// hasIcon(), iconURL() and the icon thumbnail, are answered by the reader. A change to how icons
// are stored has to be followed through both.
ImagePtr ItemInterationController::getIcon() { return pictures().getIcon(); }
std::optional<std::string> ItemInterationController::iconURL() { return pictureReader().iconURL(); }
void ItemInterationController::setIconAtURL(const ImagePtr& image, const std::optional<std::string>& url) {
    pictures().setIconAtURL(image, url);
}
ImagePtr ItemInterationController::getIconThumbnail() { return pictureReader().getIconThumbnail(); }
std::optional<std::filesystem::path> ItemInterationController::urlForCacheIcon() {
    return pictureReader().urlForCacheIcon();
}
ImagePtr ItemInterationController::getCustomBackground() { return pictureReader().getCustomBackground(); }
ImagePtr ItemInterationController::getCustomBackgroundLowResolution() {
    return pictureReader().getCustomBackgroundLowResolution();
}
// Differs from cacheFullSizeCard(): that one is const and returns what an existing section holds,
// whereas this one creates the section if needed and asks it for the card. Use the const form to
// look without causing work.
ImagePtr ItemInterationController::getCacheFullSizeCard() { return pictures().getCacheFullSizeCard(); }
bool ItemInterationController::isAnimationOnCardWhite() { return pictureReader().isAnimationOnCardWhite(); }
ImagePtr ItemInterationController::errorThumbnailAndTriggerNecessaryActionInListMode(bool listMode) {
    return pictureReader().errorThumbnailAndTriggerNecessaryActionInListMode(listMode);
}
ImagePtr ItemInterationController::errorThumbnailInListModeWithCompletion(bool listMode,
                                                                          const std::function<void(bool)>& completion) {
    return pictureReader().errorThumbnailInListModeWithCompletion(listMode, completion);
}
bool ItemInterationController::thumbnailNeedActivityInProgress() {
    return pictureReader().thumbnailNeedActivityInProgress();
}
// The continue block answers through its bool reference. The flag starts as false, so a block that
// leaves it alone stops the request and the completion is not called.
void ItemInterationController::thumbnailCardTitleWithCompletionContinueBlock(
    bool title, const std::function<void(ImagePtr)>& completion, const std::function<void(bool&)>& continueBlock) {
    pictureReader().thumbnailCardTitleWithCompletionContinueBlock(title, completion, continueBlock);
}
std::optional<std::filesystem::path> ItemInterationController::urlForDeprecateThumbnailImageForListMode(bool listMode) {
    return pictureReader().urlForDeprecateThumbnailImageForListMode(listMode);
}
std::optional<std::filesystem::path> ItemInterationController::urlForDeprecateThumbnailTitle() {
    return pictureReader().urlForDeprecateThumbnailTitle();
}
ImagePtr ItemInterationController::deprecateImageForListMode(bool listMode) {
    return pictureReader().deprecateImageForListMode(listMode);
}
ImagePtr ItemInterationController::deprecateImageForTitleListMode(bool listMode) {
    return pictureReader().deprecateImageForTitleListMode(listMode);
}
void ItemInterationController::removeDeprecatedImageIfNecessary() {
    pictureReader().removeDeprecatedImageIfNecessary();
}
// Deprecating a file type renames the file on disk to its outdated name, so that the old picture
// can be shown while a new one is drawn. It goes to the reader, while
// deprecateThumbnailInformation() goes to the picture section.
void ItemInterationController::deprecateFileType(int type) { pictureReader().deprecateFileType(type); }
void ItemInterationController::deprecateThumbnailInformation() { pictures().deprecateThumbnailInformation(); }
void ItemInterationController::removeItemPreviewCache() { pictureReader().removeItemPreviewCache(); }
ImagePtr ItemInterationController::getImageForFileDoc() { return pictures().getImageForFileDoc(); }
ImagePtr ItemInterationController::getImage2ForFileDoc() { return pictures().getImage2ForFileDoc(); }
ImagePtr ItemInterationController::generateDocumentPreview() { return pictures().generateDocumentPreview(); }
ImagePtr ItemInterationController::generateDocumentPreview2() { return pictures().generateDocumentPreview2(); }
ImagePtr ItemInterationController::loadDocumentPreview() { return pictures().loadDocumentPreview(); }
// False until a picture section exists, so a preview counts as missing only after something has
// recorded it. The setter below creates the section to have a place for the flag, even when it is
// passed false.
bool ItemInterationController::errorDocumentPreviewIsMissing() const {
    return pictures_ && pictures_->errorDocumentPreviewIsMissing();
}
void ItemInterationController::setErrorDocumentPreviewIsMissing(bool missing) {
    pictures().setErrorDocumentPreviewIsMissing(missing);
}
ImagePtr ItemInterationController::getDocumentPreview() { return pictures().getDocumentPreview(); }
void ItemInterationController::setDocumentPreview(const ImagePtr& image) { pictures().setDocumentPreview(image); }
void ItemInterationController::generateDocumentPreviews() { pictures().generateDocumentPreviews(); }
bool ItemInterationController::generateAndCommitOnDiskMiniaturePictureIfNecessary() {
    return pictures().generateAndCommitOnDiskMiniaturePictureIfNecessary();
}
bool ItemInterationController::generateAndCommitOnDiskMiniatureForImage() {
    return pictures().generateAndCommitOnDiskMiniatureForImage();
}
// Depends on nothing but the image and the type, so it is called on the class and leaves pictures_
// as it was.
platform::CGSize ItemInterationController::imageSizeiOSFromImageForImageType(const ImagePtr& image, int type) {
    return ItemPictures::imageSizeiOSFromImageForImageType(image, type);
}
ImagePtr ItemInterationController::generateProtectedItemPreview() { return pictures().generateProtectedItemPreview(); }
ImagePtr ItemInterationController::generateCardFullSize() { return pictures().generateCardFullSize(); }
ImagePtr ItemInterationController::generateCardFullSizeiOS() { return pictures().generateCardFullSizeiOS(); }
ImagePtr ItemInterationController::generateProtectedCardFullSizeiOS() {
    return pictures().generateProtectedCardFullSizeiOS();
}
ImagePtr ItemInterationController::generateCardTitleFullSize() { return pictures().generateCardTitleFullSize(); }
void ItemInterationController::generateMacThumbnail() { pictures().generateMacThumbnail(); }
void ItemInterationController::generateThumbnailAndOtherCache() { pictures().generateThumbnailAndOtherCache(); }
void ItemInterationController::generateThumbnailAndOtherCacheFromItemController() {
    pictures().generateThumbnailAndOtherCacheFromItemController();
}
void ItemInterationController::regenerateCacheInformation() { pictures().regenerateCacheInformation(); }
void ItemInterationController::regenerateCacheInformationAsychWithCompletionBlock(
    const RegenerationCompletion& completion) {
    pictures().regenerateCacheInformationAsychWithCompletionBlock(completion);
}

std::shared_ptr<platform::UIImage> ItemInterationController::configPreview() { return pictures().configPreview(); }
void ItemInterationController::generateConfigPreview() { pictures().generateConfigPreview(); }
// Works on the item passed in and has no controller whose services() it could use, hence the
// application-wide services. The dereference requires app() to be non-null, so the application
// services must be set up before a stored preview is requested.
std::shared_ptr<platform::UIImage> ItemInterationController::storedPreview(const ITEM& item) {
    return ItemPictures::storedPreview(item, *ItemServices::app());
}
// Hands over the services pointer itself and not the object behind it, and takes the item as a
// shared pointer, where storedPreview() needs just a reference to each.
bool ItemInterationController::regeneratePreview(const std::shared_ptr<ITEM>& item) {
    return ItemPictures::regeneratePreview(item, ItemServices::app());
}

// ---- Search matching ----

ItemSearchReader& ItemInterationController::searchReader() {
    // Built on the first search only, so items that are never searched do not carry this section.
    if (!searchReader_) searchReader_ = std::make_unique<ItemSearchReader>(*this, services());
    return *searchReader_;
}

std::map<std::string, int64_t> ItemInterationController::fullTextSearchWithString(const std::string& text) {
    return searchReader().fullTextSearchWithString(text);
}

// The counts arrive as a span, which does not own its numbers: the caller has to keep the
// underlying array alive and unchanged until the call returns. An absent optional differs from an
// empty span, so pass std::nullopt when no counts were made.
std::map<std::string, int64_t> ItemInterationController::fullTextSearchWithString(
    const SearchQuery& query, std::optional<std::span<const int64_t>> plainCounts) {
    return searchReader().fullTextSearchWithString(query, plainCounts);
}

// Handles a whole list at once and so runs on the class, without touching the search section of
// any one item. The filter is a pointer and can be null, so the implementation has to tell a
// missing filter from an empty one.
PlainWordCounts ItemInterationController::plainWordCountsOfItems(const ItemICList& items, const SearchQuery& query,
                                                                 const std::vector<bool>* only) {
    return ItemSearchReader::plainWordCountsOfItems(items, query, only);
}

}  // namespace kestrin
