// ItemInterationController: main login, password and address, content
// dictionaries, tab and side, card background, document type and search matching.
#include <algorithm>
#include <filesystem>
#include <map>

#include "common/NSString+extensionUtil.h"
#include "common/NSString+util.h"
#include "common/SystemVersionManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/UnicodeText.h"
#include "items/CategoryInteractionController.h"
#include "items/FieldInteractionController.h"
#include "items/IconGlyphs.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "items/NSString+UTI.h"
#include "items/TextFormat.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "store/TYPE.h"
#include "common/NSString+extensionUtil.h"
#include "common/NSString+util.h"
#include "common/SystemVersionManager.h"

namespace kestrin {

namespace {

// CURRENT_OPENED_TAB holds the tab and the card side in one string, the tab name followed by one
// of these two markers. "tabNotebackSide" is the tab "tabNote" with the back shown. Stored items
// contain these texts, so changing a marker would make existing values unreadable to tabSelected
// and cardSide.
constexpr const char* kFrontSide = "frontSide";
constexpr const char* kBackSide = "backSide";
constexpr const char* kTabNote = "tabNote";

// Treats an absent value and an empty one alike, which is what the choice between card and website
// fields rests on.
bool notEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

bool containsText(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The document type a file name gives; a standard card without one.
DocumentType documentTypeOfFileName(const std::optional<std::string>& name) {
    // An empty name is handled like an absent one, so UTI::documentType is asked only about real
    // text.
    if (!notEmpty(name)) return DocumentType::documentOfType(DocumentType::kStandardCard);
    return UTI::documentType(*name);
}

}  // namespace

// ---- Main field names ----

std::string ItemInterationController::mainCardLoginFieldNameForXIBName(const std::string& xibName) {
    // The methods with this check use item_ and cacheDocType_ without a lock, so they have to run
    // on the main queue.
    platform::assertMainQueue();
    // Only these two xib names use "Login". Every other name gives "Username", including the empty
    // string that callers pass when XIBName() has no value.
    return xibName == "LoginAppleID" || xibName == "LoginAppleStore" ? "Login" : "Username";
}
// The xib name is ignored here, but the parameter has to stay: mainValue takes these functions as
// FieldNameForXIBName arguments and calls them all the same way.
std::string ItemInterationController::mainCardPasswordFieldNameForXIBName(const std::string&) { return "Password"; }
std::string ItemInterationController::mainCardUrlFieldNameForXIBName(const std::string&) { return "Url"; }
std::string ItemInterationController::mainCardWebsiteLoginFieldNameForXIBName(const std::string&) {
    platform::assertMainQueue();
    return "addWebsiteLogin";
}
std::string ItemInterationController::mainCardWebsitePasswordFieldNameForXIBName(const std::string&) {
    platform::assertMainQueue();
    return "addWebsitePassword";
}
std::string ItemInterationController::mainCardWebsiteUrlFieldNameForXIBName(const std::string&) {
    platform::assertMainQueue();
    return "addWebsiteUrl";
}
// Lists every name that the two login name functions above can return. A new login field name
// there has to be added here too.
std::vector<std::string> ItemInterationController::possibleFieldNameForLogin() {
    platform::assertMainQueue();
    return {"Login", "Username", "addWebsiteLogin"};
}

// ---- Main information ----

int ItemInterationController::mainPositionForFieldNameFieldName2(const std::string& fieldName,
                                                                 const std::string& fieldName2) {
    platform::assertMainQueue();
    // The result is a position: 1 when the first field has text, 2 when only the second has, 0
    // when neither has. With both filled the first one wins.
    if (notEmpty(getValueForFieldName(fieldName))) return 1;
    if (notEmpty(getValueForFieldName(fieldName2))) return 2;
    return 0;
}

// Decides whether the card fields (1) or the website fields (2) supply the main information. The
// password pair is asked first, then the login pair, then the URL pair, and the first pair with
// text settles it. With "Password" empty, "addWebsitePassword" filled and "Username" filled, the
// result is 2, because the login pair is never reached.
int ItemInterationController::mainPosition() {
    platform::assertMainQueue();
    const std::string xib = XIBName().value_or("");
    int position = mainPositionForFieldNameFieldName2(mainCardPasswordFieldNameForXIBName(xib),
                                                      mainCardWebsitePasswordFieldNameForXIBName(xib));
    if (position) return position;
    position = mainPositionForFieldNameFieldName2(mainCardLoginFieldNameForXIBName(xib),
                                                  mainCardWebsiteLoginFieldNameForXIBName(xib));
    if (position) return position;
    return mainPositionForFieldNameFieldName2(mainCardUrlFieldNameForXIBName(xib),
                                              mainCardWebsiteUrlFieldNameForXIBName(xib));
}

// One position serves login, password and URL, so the three come from the same group and a card
// login is never paired with a website password. The chosen field is not necessarily filled: if
// the password settled position 2, mainLogin returns whatever "addWebsiteLogin" holds, even if
// "Username" has text.
std::optional<std::string> ItemInterationController::mainValue(FieldNameForXIBName cardField,
                                                                FieldNameForXIBName websiteField) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return std::nullopt;
    const std::string xib = XIBName().value_or("");
    switch (mainPosition()) {
        case 1:
            return getValueForFieldName(cardField(xib));
        case 2:
            return getValueForFieldName(websiteField(xib));
        default:
            // Position 0: none of the card or website fields that mainPosition looks at has text.
            return std::nullopt;
    }
}

std::optional<std::string> ItemInterationController::mainLogin() {
    platform::assertMainQueue();
    return mainValue(mainCardLoginFieldNameForXIBName, mainCardWebsiteLoginFieldNameForXIBName);
}

std::optional<std::string> ItemInterationController::mainPassword() {
    platform::assertMainQueue();
    return mainValue(mainCardPasswordFieldNameForXIBName, mainCardWebsitePasswordFieldNameForXIBName);
}

std::optional<std::string> ItemInterationController::mainURL() {
    platform::assertMainQueue();
    return mainValue(mainCardUrlFieldNameForXIBName, mainCardWebsiteUrlFieldNameForXIBName);
}

// Tests for text and not just for a value, because the position may have been settled by the
// password or login while the URL field of that group is empty.
bool ItemInterationController::isMainURLAvailable() { return notEmpty(mainURL()); }

bool ItemInterationController::containAtLeastOnePasswordInformation() { return mainPassword().has_value(); }

// Reads the fixed field "Password" without going through mainPosition, so a password held only in
// "addWebsitePassword" gives an empty string here, while mainPassword would return it.
std::string ItemInterationController::mainPasswordFieldValue() { return getValueForFieldName("Password").value_or(""); }

// Also a direct read of one field: neither "Login" nor "addWebsiteLogin" is considered.
std::string ItemInterationController::mainUsernameFieldValue() { return getValueForFieldName("Username").value_or(""); }

// Returns zero to two passwords, the card's before the website's. Empty ones are left out, but
// equal ones are not merged: the same text in both fields appears twice.
std::vector<std::string> ItemInterationController::passwords() {
    platform::assertMainQueue();
    std::vector<std::string> found;
    const std::string xib = XIBName().value_or("");
    for (const auto& name : {mainCardPasswordFieldNameForXIBName(xib), mainCardWebsitePasswordFieldNameForXIBName(xib)})
        if (auto value = getValueForFieldName(name); notEmpty(value)) found.push_back(*value);
    return found;
}

std::optional<std::string> ItemInterationController::mainLoginWithIconCopy() {
    platform::assertMainQueue();
    auto login = mainLogin();
    if (!login) return std::nullopt;
    // The glyph is appended to the login text with a space between, so the result is for display
    // and is not the bare login.
    return TextFormat::fillFormat("%@ %@", {*login, IconGlyphs::stringForIconName(IconGlyphs::kIconCopy)});
}

std::optional<std::string> ItemInterationController::mainPasswordWithIconCopy() {
    platform::assertMainQueue();
    // The password only decides whether there is an icon. Unlike the login variant, the returned
    // text is the glyph alone and never contains the password.
    if (!mainPassword()) return std::nullopt;
    return IconGlyphs::stringForIconName(IconGlyphs::kIconCopy);
}

std::optional<std::string> ItemInterationController::mainPasswordWithIconEye() {
    platform::assertMainQueue();
    if (!mainPassword()) return std::nullopt;
    return IconGlyphs::stringForIconName(IconGlyphs::kIconEyeOpen);
}

std::string ItemInterationController::mainLoginWithCopyTooltip() const {
    platform::assertMainQueue();
    return platform::NSLocalizedString("Copy the username to your clipboard");
}
std::string ItemInterationController::mainPasswordWithCopyTooltip() const {
    platform::assertMainQueue();
    return platform::NSLocalizedString("Copy the password to your clipboard");
}
std::string ItemInterationController::mainPasswordWithEyeTooltip() const {
    platform::assertMainQueue();
    return platform::NSLocalizedString("Show the password");
}
std::string ItemInterationController::mainURLTooltip() const { return platform::NSLocalizedString("Open the URL"); }

// Hands the password to the observers of kDisplayInLargeStringNotification as plain text under
// "text". Without a password the notification is still posted, but that key is missing, so
// observers have to cope with its absence.
void ItemInterationController::showPassword() {
    platform::assertMainQueue();
    platform::Value info = platform::Value::Dictionary{};
    if (auto password = mainPassword()) info.set("text", *password);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kDisplayInLargeStringNotification, this, info);
}

// ---- Main password strength ----

int ItemInterationController::mainPasswordSecurityLevel() {
    platform::assertMainQueue();
    const auto checker = PasswordStrength::shared();
    // Without a shared checker the level is 0. An absent password is passed on as it is, and the
    // checker decides its level.
    return checker ? checker->securityLevelForPassword(mainPassword()) : 0;
}

std::optional<std::string> ItemInterationController::mainPasswordSecurityLevelDescription() {
    platform::assertMainQueue();
    const auto checker = PasswordStrength::shared();
    if (!checker) return std::nullopt;
    return checker->securityLevelDescription(checker->securityLevelForPassword(mainPassword()));
}

std::string ItemInterationController::mainPasswordSecurityLevelTooltip() {
    platform::assertMainQueue();
    return PasswordStrength::tooltip(mainPasswordSecurityLevelDescription().value_or(""));
}

// Computes the level once and derives description, percent and colour from it, so the four values
// always belong together. Without a checker the caller gets a default-constructed
// PasswordSecurityInfo.
PasswordSecurityInfo ItemInterationController::mainPasswordSecurityInfo() {
    platform::assertMainQueue();
    PasswordSecurityInfo info;
    const auto checker = PasswordStrength::shared();
    if (!checker) return info;
    const int level = checker->securityLevelForPassword(mainPassword());
    info.description = checker->securityLevelDescription(level);
    info.securityLevel = static_cast<unsigned>(level);
    info.securityPercent = checker->securityLevelPercent(level);
    info.color = checker->colorForSecurityLevel(level);
    return info;
}

void ItemInterationController::setUrlButtonBinder() {
    platform::assertMainQueue();
    DDLogInfo("should open private browser with current mainURL ...");
}

// ---- Content dictionaries ----

platform::Value ItemInterationController::dataFieldContentForMainCard() {
    platform::assertMainQueue();
    platform::Value content = platform::Value::Dictionary{};
    // Tag 90 is the border: fields below it belong to the main card, those from 90 up to
    // dataFieldContentForNoteAndMore. Both tests have to use the same number, or a field would
    // appear in both dictionaries or in neither. Fields without a name are left out, since the
    // name is the key.
    for (const auto& field : FieldInteractionControllers())
        if (field->tag() < 90)
            if (auto name = field->name()) content.set(*name, field->toDictionary());
    return content;
}

platform::Value ItemInterationController::additionnalContentForMainCard() {
    platform::assertMainQueue();
    // The icon entries come with the item's icon document, which the item
    // files hold; an item without icon has none.
    return platform::Value::Dictionary{};
}

platform::Value ItemInterationController::dataContentForMainCard() {
    platform::assertMainQueue();
    platform::Value content;
    // The keys "fieldInfo" and "additionnalInfo", in this spelling, are shared with the note
    // content and are what the setValueFor... methods look up, so a change has to be made on both
    // sides.
    content.set("fieldInfo", dataFieldContentForMainCard());
    content.set("additionnalInfo", additionnalContentForMainCard());
    return content;
}

platform::Value ItemInterationController::dataFieldContentForNoteAndMore() {
    platform::assertMainQueue();
    platform::Value content = platform::Value::Dictionary{};
    for (const auto& field : FieldInteractionControllers())
        if (field->tag() >= 90)
            if (auto name = field->name()) content.set(*name, field->toDictionary());
    return content;
}

platform::Value ItemInterationController::additionnalContentNoteAndMore() {
    platform::assertMainQueue();
    platform::Value content;
    // The fallback applies when no tab is stored or the item's information is not available. A
    // stored value that consists of a side marker alone yields an empty tab name, not "tabNote".
    content.set("tabSelected", tabSelected().value_or(kTabNote));
    return content;
}

platform::Value ItemInterationController::dataContentForNoteAndMore() {
    platform::assertMainQueue();
    platform::Value content;
    content.set("fieldInfo", dataFieldContentForNoteAndMore());
    content.set("additionnalInfo", additionnalContentNoteAndMore());
    return content;
}

// Applies each entry of "fieldInfo" to the field of that name and skips names without a field. A
// failing field does not stop the loop, so the other fields are still set and nothing is rolled
// back. Only "fieldInfo" is read; "additionnalInfo" is ignored.
bool ItemInterationController::setValueForDataContent(const platform::Value& content, platform::Error* error) {
    platform::assertMainQueue();
    bool ok = true;
    if (const auto* fields = content["fieldInfo"].dictionary())
        for (const auto& [name, entry] : *fields) {
            auto field = getFieldInteractionControllerForFieldName(name);
            if (!field) continue;
            // A fresh error for each field keeps one field's failure from being taken for the next
            // one's. When the setter returns false with an empty domain, that does not count as a
            // failure. The ok test lets only the first real error reach the caller.
            platform::Error fieldError;
            if (field->setValueFromDictionary(entry, &fieldError))
                changeOccuredAndIsVisibleInThumbnail(true, false);
            else if (!fieldError.domain.empty() && ok)
                ok = platform::fail(error, fieldError);
        }
    return ok;
}

// Works like setValueForDataContent, except that changes are reported as not visible in the
// thumbnail and the selected tab is restored too. The tab is set after the fields, even when one
// of them failed. Names are not checked against the tag border, so a main card field named in the
// content would be set as well.
bool ItemInterationController::setValueForNoteContent(const platform::Value& content, platform::Error* error) {
    platform::assertMainQueue();
    bool ok = true;
    if (const auto* fields = content["fieldInfo"].dictionary())
        for (const auto& [name, entry] : *fields) {
            auto field = getFieldInteractionControllerForFieldName(name);
            if (!field) continue;
            platform::Error fieldError;
            if (field->setValueFromDictionary(entry, &fieldError))
                changeOccuredAndIsVisibleInThumbnail(false, false);
            else if (!fieldError.domain.empty() && ok)
                ok = platform::fail(error, fieldError);
        }
    // Content without a tab leaves the stored tab as it is.
    if (const auto* tab = content["additionnalInfo"]["tabSelected"].string()) setTabSelected(*tab);
    return ok;
}

int ItemInterationController::numberOfInformationInNoteContactAndWeb() {
    platform::assertMainQueue();
    int count = 0;
    // Fields in those sections count only when they have text; an empty field adds nothing.
    for (const auto& field : FieldInteractionControllers())
        if (field->isFieldInNoteAddressOrWEBSection() && notEmpty(field->value())) ++count;
    return count;
}

bool ItemInterationController::hasInfoFile() const {
    platform::assertMainQueue();
    // Availability is tested first because the right-hand side reads through item_. Swapping the
    // two would touch the item before it is known to be usable.
    return !informationIsNotAvailable() && notEmpty(item_->DESCRIPTION());
}

// ---- Tab and side ----

std::optional<std::string> ItemInterationController::tabSelected() const {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return std::nullopt;
    const auto stored = item_->CURRENT_OPENED_TAB();
    if (!stored) return std::nullopt;
    // Removes whichever side marker is present: "tabNotebackSide" gives "tabNote", and a stored
    // "backSide" gives an empty string. No tab name may therefore contain either marker.
    return TextFormat::replaceAll(TextFormat::replaceAll(*stored, kBackSide, ""), kFrontSide, "");
}

void ItemInterationController::setTabSelected(const std::optional<std::string>& tab) {
    platform::assertMainQueue();
    // Selecting the tab that is already selected returns before anything is written, so the item
    // is not marked as changed.
    if (informationIsNotAvailable() || tab == tabSelected()) return;
    // "tabNote" is the tab shown by default: choosing it stores nothing new.
    if (!item_->CURRENT_OPENED_TAB() && tab == kTabNote) return;
    // cardSide() still reads the old stored value here, which carries the side over to the new
    // string. With "tabNotebackSide" stored, choosing "tabA" writes "tabAbackSide"; with nothing
    // stored, it writes "tabAfrontSide".
    item_->setCURRENT_OPENED_TAB(tab.value_or("") + cardSide());
    // A change of tab counts as visible in the thumbnail only on an iPad, whereas setCardSide
    // reports it on all devices.
    changeOccuredAndIsVisibleInThumbnail(SystemVersionManager::isIpad(), false);
}

std::string ItemInterationController::cardSide() const {
    platform::assertMainQueue();
    const auto stored = informationIsNotAvailable() ? std::nullopt : item_->CURRENT_OPENED_TAB();
    // Front is the default: nothing stored, or a value without the back marker, counts as the
    // front side.
    return stored && containsText(*stored, kBackSide) ? kBackSide : kFrontSide;
}

// The counterpart of setTabSelected: it keeps the tab and replaces the side. The side is appended
// as given, so it has to be "frontSide" or "backSide"; tabSelected would not strip other text and
// would return it as part of the tab name. Asking for the front when nothing is stored writes
// nothing, since the front is already the current side.
void ItemInterationController::setCardSide(const std::string& side) {
    platform::assertMainQueue();
    if (informationIsNotAvailable() || side == cardSide()) return;
    item_->setCURRENT_OPENED_TAB(tabSelected().value_or("") + side);
    changeOccuredAndIsVisibleInThumbnail(true, false);
}

bool ItemInterationController::isFrontCardSide() const { return cardSide() != kBackSide; }

// ---- Card appearance ----

std::optional<std::string> ItemInterationController::getBackgroundImageFile() {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return std::nullopt;
    auto background = item_->BackgroundImage();
    // In the configuration context the stored name is used as a key for localisation and nothing
    // is written back. The template lookup further down is only for items of other contexts.
    if (context_->name() == ContextManagement::kConfigContextName) {
        if (!background) return std::nullopt;
        return TextFormat::replaceAll(platform::NSLocalizedString(*background), "png", "jpg");
    }
    // An item without a background takes over the one of its template, and it is stored in the
    // item. This getter can therefore modify the item and mark it as changed, also when it is
    // reached through needBackgroundField or labelIsOnDarkBackground. Items with a file document
    // get no background this way.
    if (!background) {
        if (hasFileDocument()) return std::nullopt;
        if (auto templateItem = TemplateConfigItem()) {
            background = templateItem->BackgroundImage();
            item_->setBackgroundImage(background);
            changeOccuredAndIsVisibleInThumbnail(false, false);
        }
    }
    if (!background) return std::nullopt;
    // The stored name keeps "png"; only the returned name is switched to "jpg". Code that compares
    // the result with BackgroundImage() has to allow for that.
    return TextFormat::replaceAll(*background, "png", "jpg");
}

void ItemInterationController::setCustomBackgoundImageFile(const std::optional<std::string>& name) {
    platform::assertMainQueue();
    if (!item_) return;
    // Passing no name clears the background. For an item outside the configuration context and
    // without a file document, the next getBackgroundImageFile then fills it from the template
    // again.
    item_->setBackgroundImage(name);
    changeOccuredAndIsVisibleInThumbnail(true, false);
}

void ItemInterationController::resetCustomBackground() {
    platform::assertMainQueue();
    auto templateItem = TemplateConfigItem();
    // Writes the template's background into the item; without a template the stored background is
    // cleared.
    setCustomBackgoundImageFile(templateItem ? templateItem->BackgroundImage() : std::nullopt);
}

// True for any background name, including one that getBackgroundImageFile has just taken over from
// the template.
bool ItemInterationController::hasCustomCardBackground() { return getBackgroundImageFile().has_value(); }

bool ItemInterationController::canBackgroundCardBeModified() { return !hasFileDocument(); }

bool ItemInterationController::needBackgroundField() {
    platform::assertMainQueue();
    auto background = getBackgroundImageFile();
    // The markers are parts of the image's file name, so renaming an image can change how its card
    // is laid out. "card_BKF_1.jpg" needs the field, "card_WT_1.jpg" does not.
    return background && (containsText(*background, "_WTF_") || containsText(*background, "_BKF_"));
}

bool ItemInterationController::labelIsOnDarkBackground() {
    platform::assertMainQueue();
    auto background = getBackgroundImageFile();
    if (!background) return false;
    // An empty name counts as dark, while an absent one, handled just above, does not.
    if (background->empty()) return true;
    // Both markers have to be tested, because "_WT_" is not contained in "_WTF_". "transparent"
    // anywhere in the name overrides them: "card_WT_1.jpg" gives true, "card_WT_transparent.jpg"
    // gives false.
    return (containsText(*background, "_WT_") || containsText(*background, "_WTF_")) &&
           !containsText(*background, "transparent");
}

// ---- Document ----

std::optional<std::string> ItemInterationController::fileName() const {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return std::nullopt;
    // Both are read where they are stored: nothing is copied before decryption.
    return services().files().decryptBytesWithDeviceRef(item_->ENC_FILE_NAMEInPlace(),
                                                                        item_->ENCRYPT_DEVICEInPlace());
}

// Decrypts the file name on every call. docType() keeps the result and is the cheaper choice for
// repeated questions.
DocumentType ItemInterationController::documentType() { return documentTypeOfFileName(fileName()); }

int32_t ItemInterationController::docType() {
    platform::assertMainQueue();
    // 0 stands for "not determined yet". Once a type is cached, a changed file name is not noticed
    // until cacheDocType_ is 0 again.
    if (cacheDocType_ == 0) cacheDocType_ = documentType().docType();
    return cacheDocType_;
}

// Everything other than a standard card counts as a file document, and an item without a file name
// is a standard card.
bool ItemInterationController::hasFileDocument() { return docType() != DocumentType::kStandardCard; }

bool ItemInterationController::hasFileDocument2() { return docType() == DocumentType::kScanDoubleImage; }

bool ItemInterationController::hasIconFile() const {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return false;
    // The answer comes from the item's HAS_CUSTOM_BACKGROUND flag, not from looking for a file; an
    // unset flag means false.
    return item_->HAS_CUSTOM_BACKGROUND().value_or(false);
}

// ---- Search matching ----

bool ItemInterationController::contains(const std::optional<std::string>& text) {
    platform::assertMainQueue();
    if (!text) return false;
    // The title is tried before the fields, and the first hit ends the search. An absent title or
    // value is searched as an empty string.
    if (extensionUtil::contain(title().value_or(""), text)) return true;
    for (const auto& field : FieldInteractionControllers())
        if (extensionUtil::contain(field->value().value_or(""), text)) return true;
    return false;
}

size_t ItemInterationController::nbOccurrencesOfString(const std::string& text) {
    platform::assertMainQueue();
    // Adds up the hits in the title and in each field value. Each text is counted on its own, so a
    // match cannot span two fields.
    size_t count = util::numberOfOccurrencesOfString(title().value_or(""), text);
    for (const auto& field : FieldInteractionControllers())
        count += util::numberOfOccurrencesOfString(field->value().value_or(""), text);
    return count;
}

bool ItemInterationController::isMatchingFileType(const std::string& kind) {
    platform::assertMainQueue();
    // The file name is decrypted at most once here, also when the type is not cached yet.
    std::optional<std::optional<std::string>> read;
    auto name = [&]() -> const std::optional<std::string>& {
        if (!read) read = fileName();
        return *read;
    };
    // Fills the same cache as docType(), but through name(), so that the extension test below can
    // reuse the decrypted name. Calling docType() here could cost a second decryption.
    if (cacheDocType_ == 0) cacheDocType_ = documentTypeOfFileName(name()).docType();
    const int32_t type = cacheDocType_;
    // These kind words are compared exactly, in lower case. Another spelling such as "Video" does
    // not match here and goes on to the extension test.
    if (kind == "scancard") return type == DocumentType::kScanImage || type == DocumentType::kScanDoubleImage;
    if (kind == "image" || kind == "picture" || kind == "photo") return type == DocumentType::kImage;
    if (kind == "video") return type == DocumentType::kVideo;
    // Any other kind is compared with the extension, which needs a file name.
    if (!name()) return false;
    std::string extension = std::filesystem::path(*name()).extension().string();
    // extension() includes the dot, which has to go before the comparison. For "Report.PDF" and
    // the kind "pdf", ".PDF" becomes "PDF" and then "pdf", which matches. A name without an
    // extension leaves an empty string.
    if (!extension.empty()) extension.erase(0, 1);
    // The kind only has to occur within the extension, so "doc" also finds "docx" files.
    // Lowercasing both sides makes this test independent of case.
    return extensionUtil::contain(platform::unicode::lowercase(extension), platform::unicode::lowercase(kind));
}

}  // namespace kestrin
