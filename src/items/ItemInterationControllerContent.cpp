// ItemInterationController: main login, password and address, content
// dictionaries, tab and side, card background, document type and search matching.
#include <algorithm>
#include <filesystem>
#include <map>

#include "items/CategoryInteractionController.h"
#include "items/FieldInteractionController.h"
#include "items/IconGlyphs.h"
#include "items/ItemInterationController.h"
#include "items/NSString+UTI.h"
#include "items/TextFormat.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "store/TYPE.h"
#include "ui/common/NSString+extensionUtil.h"
#include "ui/common/NSString+util.h"
#include "ui/common/SystemVersionManager.h"
#include "ui/common/UnicodeText.h"

namespace kestrin {

namespace {

constexpr const char* kFrontSide = "frontSide";
constexpr const char* kBackSide = "backSide";
constexpr const char* kTabNote = "tabNote";

bool notEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

bool containsText(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The document type a file name gives; a standard card without one.
DocumentType documentTypeOfFileName(const std::optional<std::string>& name) {
    if (!notEmpty(name)) return DocumentType::documentOfType(DocumentType::kStandardCard);
    return UTI::documentType(*name);
}

// The terms of a search text: the pieces between single spaces, trimmed of
// spaces and lower-cased; empty pieces are skipped. A term may come twice.
std::vector<std::string> searchTermsOf(const std::string& text) {
    std::vector<std::string> terms;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t space = text.find(' ', start);
        const size_t end = space == std::string::npos ? text.size() : space;
        const std::string_view piece(text.data() + start, end - start);
        start = end + 1;
        const size_t first = piece.find_first_not_of(' ');
        if (first == std::string_view::npos) continue;
        terms.push_back(unicode::lowercase(piece.substr(first, piece.find_last_not_of(' ') - first + 1)));
    }
    return terms;
}

enum class SearchTermKind { Kind, Favorite, Every, Category, Plain };

// A filter prefix counts only with something after it; a bare "kind:" is a plain word.
SearchTermKind searchTermKind(const std::string& term) {
    const size_t length = unicode::utf16Length(term);
    if (TextFormat::startsWith(term, "kind:") && length >= 6) return SearchTermKind::Kind;
    if (TextFormat::startsWith(term, "favorite:") && length >= 10) return SearchTermKind::Favorite;
    if (term == "*") return SearchTermKind::Every;
    if (TextFormat::startsWith(term, "cat:") && length >= 5) return SearchTermKind::Category;
    return SearchTermKind::Plain;
}

// Non-overlapping occurrences of a folded needle in a folded text (both as
// extensionUtil::searchFoldedText gives them); none for an empty needle.
size_t occurrencesOfFolded(const std::string& folded, const std::string& needle) {
    if (needle.empty()) return 0;
    size_t count = 0;
    for (size_t pos = folded.find(needle); pos != std::string::npos; pos = folded.find(needle, pos + needle.size()))
        ++count;
    return count;
}

}  // namespace

// ---- Main field names ----

std::string ItemInterationController::mainCardLoginFieldNameForXIBName(const std::string& xibName) {
    return xibName == "LoginAppleID" || xibName == "LoginAppleStore" ? "Login" : "Username";
}
std::string ItemInterationController::mainCardPasswordFieldNameForXIBName(const std::string&) { return "Password"; }
std::string ItemInterationController::mainCardUrlFieldNameForXIBName(const std::string&) { return "Url"; }
std::string ItemInterationController::mainCardWebsiteLoginFieldNameForXIBName(const std::string&) {
    return "addWebsiteLogin";
}
std::string ItemInterationController::mainCardWebsitePasswordFieldNameForXIBName(const std::string&) {
    return "addWebsitePassword";
}
std::string ItemInterationController::mainCardWebsiteUrlFieldNameForXIBName(const std::string&) {
    return "addWebsiteUrl";
}
std::vector<std::string> ItemInterationController::possibleFieldNameForLogin() {
    return {"Login", "Username", "addWebsiteLogin"};
}

// ---- Main information ----

int ItemInterationController::mainPositionForFieldNameFieldName2(const std::string& fieldName,
                                                                 const std::string& fieldName2) {
    if (notEmpty(getValueForFieldName(fieldName))) return 1;
    if (notEmpty(getValueForFieldName(fieldName2))) return 2;
    return 0;
}

int ItemInterationController::mainPosition() {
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

std::optional<std::string> ItemInterationController::mainValue(FieldNameForXIBName cardField,
                                                                FieldNameForXIBName websiteField) {
    if (informationIsNotAvailable()) return std::nullopt;
    const std::string xib = XIBName().value_or("");
    switch (mainPosition()) {
        case 1:
            return getValueForFieldName(cardField(xib));
        case 2:
            return getValueForFieldName(websiteField(xib));
        default:
            return std::nullopt;
    }
}

std::optional<std::string> ItemInterationController::mainLogin() {
    return mainValue(mainCardLoginFieldNameForXIBName, mainCardWebsiteLoginFieldNameForXIBName);
}

std::optional<std::string> ItemInterationController::mainPassword() {
    return mainValue(mainCardPasswordFieldNameForXIBName, mainCardWebsitePasswordFieldNameForXIBName);
}

std::optional<std::string> ItemInterationController::mainURL() {
    return mainValue(mainCardUrlFieldNameForXIBName, mainCardWebsiteUrlFieldNameForXIBName);
}

bool ItemInterationController::isMainURLAvailable() { return notEmpty(mainURL()); }

bool ItemInterationController::containAtLeastOnePasswordInformation() { return mainPassword().has_value(); }

std::string ItemInterationController::mainPasswordFieldValue() { return getValueForFieldName("Password").value_or(""); }

std::string ItemInterationController::mainUsernameFieldValue() { return getValueForFieldName("Username").value_or(""); }

std::vector<std::string> ItemInterationController::passwords() {
    std::vector<std::string> found;
    const std::string xib = XIBName().value_or("");
    for (const auto& name : {mainCardPasswordFieldNameForXIBName(xib), mainCardWebsitePasswordFieldNameForXIBName(xib)})
        if (auto value = getValueForFieldName(name); notEmpty(value)) found.push_back(*value);
    return found;
}

std::optional<std::string> ItemInterationController::mainLoginWithIconCopy() {
    auto login = mainLogin();
    if (!login) return std::nullopt;
    return TextFormat::fillFormat("%@ %@", {*login, IconGlyphs::stringForIconName(IconGlyphs::kIconCopy)});
}

std::optional<std::string> ItemInterationController::mainPasswordWithIconCopy() {
    if (!mainPassword()) return std::nullopt;
    return IconGlyphs::stringForIconName(IconGlyphs::kIconCopy);
}

std::optional<std::string> ItemInterationController::mainPasswordWithIconEye() {
    if (!mainPassword()) return std::nullopt;
    return IconGlyphs::stringForIconName(IconGlyphs::kIconEyeOpen);
}

std::string ItemInterationController::mainLoginWithCopyTooltip() const {
    return platform::NSLocalizedString("Copy the username to your clipboard");
}
std::string ItemInterationController::mainPasswordWithCopyTooltip() const {
    return platform::NSLocalizedString("Copy the password to your clipboard");
}
std::string ItemInterationController::mainPasswordWithEyeTooltip() const {
    return platform::NSLocalizedString("Show the password");
}
std::string ItemInterationController::mainURLTooltip() const { return platform::NSLocalizedString("Open the URL"); }

void ItemInterationController::showPassword() {
    platform::Value info = platform::Value::Dictionary{};
    if (auto password = mainPassword()) info.set("text", *password);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kDisplayInLargeStringNotification, this, info);
}

void ItemInterationController::setUrlButtonBinder() {
    DDLogInfo("should open private browser with current mainURL ...");
}

// ---- Content dictionaries ----

platform::Value ItemInterationController::dataFieldContentForMainCard() {
    platform::Value content = platform::Value::Dictionary{};
    for (const auto& field : FieldInteractionControllers())
        if (field->tag() < 90)
            if (auto name = field->name()) content.set(*name, field->toDictionary());
    return content;
}

platform::Value ItemInterationController::additionnalContentForMainCard() {
    // The icon entries come with the item's icon document, which the item
    // files hold; an item without icon has none.
    return platform::Value::Dictionary{};
}

platform::Value ItemInterationController::dataContentForMainCard() {
    platform::Value content;
    content.set("fieldInfo", dataFieldContentForMainCard());
    content.set("additionnalInfo", additionnalContentForMainCard());
    return content;
}

platform::Value ItemInterationController::dataFieldContentForNoteAndMore() {
    platform::Value content = platform::Value::Dictionary{};
    for (const auto& field : FieldInteractionControllers())
        if (field->tag() >= 90)
            if (auto name = field->name()) content.set(*name, field->toDictionary());
    return content;
}

platform::Value ItemInterationController::additionnalContentNoteAndMore() {
    platform::Value content;
    content.set("tabSelected", tabSelected().value_or(kTabNote));
    return content;
}

platform::Value ItemInterationController::dataContentForNoteAndMore() {
    platform::Value content;
    content.set("fieldInfo", dataFieldContentForNoteAndMore());
    content.set("additionnalInfo", additionnalContentNoteAndMore());
    return content;
}

bool ItemInterationController::setValueForDataContent(const platform::Value& content, platform::Error* error) {
    bool ok = true;
    if (const auto* fields = content["fieldInfo"].dictionary())
        for (const auto& [name, entry] : *fields) {
            auto field = getFieldInteractionControllerForFieldName(name);
            if (!field) continue;
            platform::Error fieldError;
            if (field->setValueFromDictionary(entry, &fieldError))
                changeOccuredAndIsVisibleInThumbnail(true, false);
            else if (!fieldError.domain.empty() && ok)
                ok = platform::fail(error, fieldError);
        }
    return ok;
}

bool ItemInterationController::setValueForNoteContent(const platform::Value& content, platform::Error* error) {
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
    int count = 0;
    for (const auto& field : FieldInteractionControllers())
        if (field->isFieldInNoteAddressOrWEBSection() && notEmpty(field->value())) ++count;
    return count;
}

bool ItemInterationController::hasInfoFile() const {
    return !informationIsNotAvailable() && notEmpty(item_->DESCRIPTION());
}

// ---- Tab and side ----

std::optional<std::string> ItemInterationController::tabSelected() const {
    if (informationIsNotAvailable()) return std::nullopt;
    const auto stored = item_->CURRENT_OPENED_TAB();
    if (!stored) return std::nullopt;
    return TextFormat::replaceAll(TextFormat::replaceAll(*stored, kBackSide, ""), kFrontSide, "");
}

void ItemInterationController::setTabSelected(const std::optional<std::string>& tab) {
    if (informationIsNotAvailable() || tab == tabSelected()) return;
    // "tabNote" is the tab shown by default: choosing it stores nothing new.
    if (!item_->CURRENT_OPENED_TAB() && tab == kTabNote) return;
    item_->setCURRENT_OPENED_TAB(tab.value_or("") + cardSide());
    changeOccuredAndIsVisibleInThumbnail(SystemVersionManager::isIpad(), false);
}

std::string ItemInterationController::cardSide() const {
    const auto stored = informationIsNotAvailable() ? std::nullopt : item_->CURRENT_OPENED_TAB();
    return stored && containsText(*stored, kBackSide) ? kBackSide : kFrontSide;
}

void ItemInterationController::setCardSide(const std::string& side) {
    if (informationIsNotAvailable() || side == cardSide()) return;
    item_->setCURRENT_OPENED_TAB(tabSelected().value_or("") + side);
    changeOccuredAndIsVisibleInThumbnail(true, false);
}

bool ItemInterationController::isFrontCardSide() const { return cardSide() != kBackSide; }

// ---- Card appearance ----

std::optional<std::string> ItemInterationController::getBackgroundImageFile() {
    if (informationIsNotAvailable()) return std::nullopt;
    auto background = item_->BackgroundImage();
    if (context_->name() == ContextManagement::kConfigContextName) {
        if (!background) return std::nullopt;
        return TextFormat::replaceAll(platform::NSLocalizedString(*background), "png", "jpg");
    }
    if (!background) {
        if (hasFileDocument()) return std::nullopt;
        if (auto templateItem = TemplateConfigItem()) {
            background = templateItem->BackgroundImage();
            item_->setBackgroundImage(background);
            changeOccuredAndIsVisibleInThumbnail(false, false);
        }
    }
    if (!background) return std::nullopt;
    return TextFormat::replaceAll(*background, "png", "jpg");
}

void ItemInterationController::setCustomBackgoundImageFile(const std::optional<std::string>& name) {
    if (!item_) return;
    item_->setBackgroundImage(name);
    changeOccuredAndIsVisibleInThumbnail(true, false);
}

void ItemInterationController::resetCustomBackground() {
    auto templateItem = TemplateConfigItem();
    setCustomBackgoundImageFile(templateItem ? templateItem->BackgroundImage() : std::nullopt);
}

bool ItemInterationController::hasCustomCardBackground() { return getBackgroundImageFile().has_value(); }

bool ItemInterationController::canBackgroundCardBeModified() { return !hasFileDocument(); }

bool ItemInterationController::needBackgroundField() {
    auto background = getBackgroundImageFile();
    return background && (containsText(*background, "_WTF_") || containsText(*background, "_BKF_"));
}

bool ItemInterationController::labelIsOnDarkBackground() {
    auto background = getBackgroundImageFile();
    if (!background) return false;
    if (background->empty()) return true;
    return (containsText(*background, "_WT_") || containsText(*background, "_WTF_")) &&
           !containsText(*background, "transparent");
}

// ---- Document ----

std::optional<std::string> ItemInterationController::fileName() const {
    if (informationIsNotAvailable()) return std::nullopt;
    const auto name = item_->ENC_FILE_NAME();
    if (!name) return std::nullopt;
    return EncFileManagement::sharedInstance()->decryptDataWithDeviceRef(name, item_->ENCRYPT_DEVICE());
}

DocumentType ItemInterationController::documentType() { return documentTypeOfFileName(fileName()); }

int32_t ItemInterationController::docType() {
    if (cacheDocType_ == 0) cacheDocType_ = documentType().docType();
    return cacheDocType_;
}

bool ItemInterationController::hasFileDocument() { return docType() != DocumentType::kStandardCard; }

// ---- Search matching ----

bool ItemInterationController::contains(const std::optional<std::string>& text) {
    if (!text) return false;
    if (extensionUtil::contain(title().value_or(""), text)) return true;
    for (const auto& field : FieldInteractionControllers())
        if (extensionUtil::contain(field->value().value_or(""), text)) return true;
    return false;
}

size_t ItemInterationController::nbOccurrencesOfString(const std::string& text) {
    size_t count = util::numberOfOccurrencesOfString(title().value_or(""), text);
    for (const auto& field : FieldInteractionControllers())
        count += util::numberOfOccurrencesOfString(field->value().value_or(""), text);
    return count;
}

bool ItemInterationController::isMatchingFileType(const std::string& kind) {
    // The file name is decrypted at most once here, also when the type is not cached yet.
    std::optional<std::optional<std::string>> read;
    auto name = [&]() -> const std::optional<std::string>& {
        if (!read) read = fileName();
        return *read;
    };
    if (cacheDocType_ == 0) cacheDocType_ = documentTypeOfFileName(name()).docType();
    const int32_t type = cacheDocType_;
    if (kind == "scancard") return type == DocumentType::kScanImage || type == DocumentType::kScanDoubleImage;
    if (kind == "image" || kind == "picture" || kind == "photo") return type == DocumentType::kImage;
    if (kind == "video") return type == DocumentType::kVideo;
    if (!name()) return false;
    std::string extension = std::filesystem::path(*name()).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return extensionUtil::contain(unicode::lowercase(extension), unicode::lowercase(kind));
}

std::map<std::string, int64_t> ItemInterationController::fullTextSearchWithString(const std::string& text) {
    std::map<std::string, int64_t> hits;
    // The title and field values, decrypted and folded at the first plain
    // word, serve every plain word of the text: one decryption per search.
    std::optional<std::vector<std::string>> foldedTexts;
    for (const std::string& term : searchTermsOf(text)) {
        switch (searchTermKind(term)) {
            case SearchTermKind::Kind:
                if (isMatchingFileType(TextFormat::replaceAll(term, "kind:", ""))) hits[term] = 1;
                break;
            case SearchTermKind::Favorite: {
                const std::string answer = unicode::lowercase(TextFormat::replaceAll(term, "favorite:", ""));
                if ((answer == "yes" && isFavorite()) || (answer == "no" && !isFavorite())) hits[term] = 1;
                break;
            }
            case SearchTermKind::Every:
                hits[term] = 1;
                break;
            case SearchTermKind::Category: {
                const std::string wanted = unicode::lowercase(TextFormat::replaceAll(term, "cat:", ""));
                auto category = categoryIC();
                // The category's name is the user's own text: it is compared, never logged.
                const std::string name = unicode::lowercase(
                    TextFormat::replaceAll(category ? category->localizedName().value_or("") : "", " ", ""));
                if (extensionUtil::contain(name, wanted)) hits[term] = 1;
                break;
            }
            case SearchTermKind::Plain: {
                if (!foldedTexts) {
                    foldedTexts.emplace();
                    foldedTexts->push_back(extensionUtil::searchFoldedText(title().value_or("")));
                    for (const auto& field : FieldInteractionControllers())
                        foldedTexts->push_back(extensionUtil::searchFoldedText(field->value().value_or("")));
                }
                const std::string needle = extensionUtil::searchFoldedText(term);
                size_t count = 0;
                for (const auto& folded : *foldedTexts) count += occurrencesOfFolded(folded, needle);
                if (count >= 1) hits[term] = static_cast<int64_t>(count);
                break;
            }
        }
    }
    return hits;
}

void ItemInterationController::prepareItemsForSearchWithString(
    const std::vector<std::shared_ptr<ItemInterationController>>& items, const std::string& text) {
    const auto terms = searchTermsOf(text);
    if (std::none_of(terms.begin(), terms.end(),
                     [](const std::string& term) { return searchTermKind(term) == SearchTermKind::Plain; }))
        return;  // filters read no field

    // Items of one template share its default item: it is looked up once per
    // template instead of once per item. Its lookup depends only on these two names.
    using TemplateNames = std::pair<std::optional<std::string>, std::optional<std::string>>;
    std::map<TemplateNames, std::shared_ptr<ITEM>> defaults;
    // Per context, the items whose field list is built here, with their records.
    struct Fresh {
        std::vector<ItemInterationController*> itemICs;
        std::vector<std::shared_ptr<platform::NSManagedObject>> records;
    };
    std::vector<std::pair<std::shared_ptr<platform::NSManagedObjectContext>, Fresh>> contexts;
    for (const auto& itemIC : items) {
        if (!itemIC || itemIC->fieldInteractionControllers_ || itemIC->informationIsNotAvailable()) continue;
        const auto& item = itemIC->item_;
        if (!itemIC->defaultConfigItem_) {
            const auto type = item->TYPE_REL();
            TemplateNames key{item->CONFIG_TYPENAME(), type ? type->NAME() : std::nullopt};
            auto found = defaults.find(key);
            if (found == defaults.end())
                defaults.emplace(std::move(key), itemIC->DefaultConfigItem());
            else
                itemIC->defaultConfigItem_ = found->second;
        }
        auto context = item->managedObjectContext();
        auto group =
            std::find_if(contexts.begin(), contexts.end(), [&](const auto& entry) { return entry.first == context; });
        if (group == contexts.end()) group = contexts.insert(contexts.end(), {context, {}});
        group->second.itemICs.push_back(itemIC.get());
        group->second.records.push_back(item);
    }

    // Each field finds its row among the item's rows, the first of its name.
    // Reading only the rows of the templates' field names, for all items in a
    // few queries, spares reading every row of every item one item at a time.
    // Items of one default item share its definitions, read and sorted once;
    // each field is then made once, with its row.
    std::map<const ITEM*, std::vector<std::shared_ptr<ITEM_FIELD>>> definitionsOf;
    auto definitionsFor = [&](ItemInterationController& itemIC) -> const std::vector<std::shared_ptr<ITEM_FIELD>>& {
        auto defaultItem = itemIC.DefaultConfigItem();
        auto [entry, made] = definitionsOf.try_emplace(defaultItem.get());
        if (made && defaultItem) entry->second = sortedFieldDefinitions(*defaultItem);
        return entry->second;
    };
    for (auto& [context, fresh] : contexts) {
        std::vector<platform::Value> names;
        std::vector<const ITEM_FIELD*> definitions;  // items of one template share theirs
        for (ItemInterationController* itemIC : fresh.itemICs)
            for (const auto& definition : definitionsFor(*itemIC)) {
                if (!definition ||
                    std::find(definitions.begin(), definitions.end(), definition.get()) != definitions.end())
                    continue;
                definitions.push_back(definition.get());
                if (auto name = definition->FIELD_NAME();
                    name && std::find(names.begin(), names.end(), platform::Value(*name)) == names.end())
                    names.emplace_back(*name);
            }
        std::vector<std::vector<std::shared_ptr<platform::NSManagedObject>>> rows;
        if (!names.empty()) rows = context->membersMatching(fresh.records, "FIELD_VALUES", "FIELD_NAME", names);
        rows.resize(fresh.itemICs.size());
        for (size_t i = 0; i < fresh.itemICs.size(); ++i) {
            ItemInterationController& itemIC = *fresh.itemICs[i];
            // The names are read in place: the rows and definitions are held meanwhile.
            std::vector<std::pair<const std::string*, std::shared_ptr<FIELD_VALUE>>> named;
            named.reserve(rows[i].size());
            for (const auto& row : rows[i])
                if (auto value = std::dynamic_pointer_cast<FIELD_VALUE>(row)) {
                    const std::string* rowName = value->FIELD_NAMEPointer();
                    named.emplace_back(rowName, std::move(value));
                }
            const auto& itemDefinitions = definitionsFor(itemIC);
            std::vector<std::shared_ptr<FieldInteractionController>> fields;
            fields.reserve(itemDefinitions.size());
            for (const auto& definition : itemDefinitions) {
                std::shared_ptr<FIELD_VALUE> value;
                if (const std::string* name = definition ? definition->FIELD_NAMEPointer() : nullptr) {
                    auto row = std::find_if(named.begin(), named.end(),
                                            [&](const auto& entry) { return entry.first && *entry.first == *name; });
                    if (row != named.end()) value = row->second;
                }
                fields.push_back(std::make_shared<FieldInteractionController>(definition, std::move(value), itemIC.item_));
            }
            itemIC.fieldInteractionControllers_ = std::move(fields);
        }
    }
}

}  // namespace kestrin
