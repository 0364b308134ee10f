// EncFileManagement: the save rule of the stores' contexts, the encryption of
// attribute values, the encryption settings and the category helpers.
#include <charconv>
#include <limits>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/SecureBytes.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/ITEM.h"

namespace kestrin {

namespace {

// Saves, attribute encryption, size settings and category copies meet here without state of their
// own beyond the shared data keys. Saves converge on the main thread and report through the return
// value or a completion. Attribute text becomes bytes in encryptStringForDeviceRef and returns
// through decrypt overloads that all end in the one filling a caller's buffer, a missing device
// meaning clear bytes in both directions. The grouped attribute names decide what a category copy
// carries, and that copy moves ciphertext unchanged, so the device's key must follow it into the
// target store.
struct FieldGroups {
    std::vector<std::string> clear;
    std::vector<std::string> encrypted;
    std::vector<std::string> other;
};

// Any mode other than the two named ones, "ALL" included, yields clear, then encrypted, then other
// names. The other group appears in neither filtered list, so the two filtered lists together are
// not the full one: for field values they give 2 and 3 names, the full list 7.
std::vector<std::string> select(const FieldGroups& groups, const std::string& mode) {
    if (mode == "ENCRYPTED_ONLY") return groups.encrypted;
    if (mode == "NOT_ENCRYPTED_ONLY") return groups.clear;
    std::vector<std::string> all = groups.clear;
    all.insert(all.end(), groups.encrypted.begin(), groups.encrypted.end());
    all.insert(all.end(), groups.other.begin(), groups.other.end());
    return all;
}

// The three brace lists fill clear, encrypted and other in that order, so a name's position
// decides which mode returns it. The full list also drives createCategoryIntoDBContext: an
// attribute left out here is not carried into a copied category.
const FieldGroups& categoryFields() {
    static const FieldGroups groups{
        {"DESC", "ICON", "IS_MASTER_CODE_PROTECTED", "CUSTOM_STANDARD", "BACKGROUND", "IPHONE_BACKGROUND", "NAME",
         "ENCRYPT_DEVICE", "categoryId"},
        {"ENC_PASSWORD", "ENC_PASSWORD_TYPE", "ENC_SEC_ANSWER_1", "ENC_SEC_ANSWER_2", "ENC_SEC_QUESTION_1",
         "ENC_SEC_QUESTION_2"},
        {"creationDate", "DEFAULT_CATEGORY", "ORDER", "HELP_TEXT", "PASSWORD_LAST_CHANGED_DATE"}};
    return groups;
}

const FieldGroups& itemFields() {
    static const FieldGroups groups{
        {"ENCRYPT_DEVICE", "HAS_CUSTOM_BACKGROUND", "BackgroundImage", "MODIFIED_DATE", "IS_FAVORITE", "encIconURL"},
        {"ENC_FILE_NAME", "ENC_ITEM_NAME"},
        {"itemIdAtCreation", "STATUS", "SEARCH_CRITERIA", "PREVIEW_SECTION", "DESCRIPTION", "CREATED_DATE", "ITEM_ID",
         "COUNT", "TEMPLATE_ITEMNAME", "CONFIG_TYPENAME", "IS_DEFAULT", "CAT_NAME", "ALL_ORDER", "ORDER", "FAV_ORDER",
         "XIB_NAME", "CURRENT_OPENED_TAB"}};
    return groups;
}

const FieldGroups& fieldValueFields() {
    static const FieldGroups groups{
        {"DATE_CONTENT", "FIELD_NAME"}, {"ENC_STRING_CONTENT", "ENC_JAVA_PATH", "ENC_URL"}, {"TYPE", "ATTRIBUTE_1"}};
    return groups;
}

// A count of MiB from a number or a decimal text; nothing for anything else
// or a negative count.
std::optional<int64_t> megabytesFrom(const platform::Value& value) {
    std::optional<int64_t> count;
    if (value.isNumber()) {
        count = value.integer();
    } else if (const auto* text = value.string()) {
        int64_t parsed = 0;
        const char* begin = text->data();
        const char* end = begin + text->size();
        while (begin < end && *begin == ' ') ++begin;
        // from_chars skips no leading blanks, hence the loop before it, and reports overflow
        // through ec instead of throwing. A text such as "99999999999999999999" therefore leaves
        // count empty and ends up as no limit.
        auto [stop, ec] = std::from_chars(begin, end, parsed);
        if (ec == std::errc() && stop != begin) count = parsed;
    }
    // Zero passes and is a real limit, unlike an absent value.
    if (!count || *count < 0) return std::nullopt;
    return count;
}

}  // namespace

// ---- Database save ----

bool EncFileManagement::saveDBInContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                        std::function<void(bool)> completion) {
    if (!context) {
        if (completion) completion(false);
        return false;
    }
    // The thread check comes before hasChanges and save, so a context handed over from another
    // thread is first touched on the main one.
    if (!platform::MainRunLoop::isMainThread()) {
        DDLogWarn("Save is not in main thread, call again from main thread.");
        // The closure holds a shared pointer, keeping the context alive until the queue runs it.
        // The queued call's return value is dropped, so a background caller learns the outcome
        // only through the completion.
        platform::MainRunLoop::enqueue(
            [context, completion = std::move(completion)]() mutable { saveDBInContext(context, completion); });
        return false;
    }
    if (!context->hasChanges()) {
        if (completion) completion(true);
        return true;
    }
    platform::Error error;
    bool saved = context->save(&error);
    if (!saved) {
        DDLogError("Unresolved error {}, {}", error.localizedDescription(), error.domain);
        // The error is reported before the completion runs, and the completion still receives
        // false.
        manageDBErrorInContext(context, error);
    }
    if (completion) completion(saved);
    return saved;
}

bool EncFileManagement::isDBContextMainThreadOnly(const platform::NSManagedObjectContext&) {
    // Confinement and main-queue contexts are the only kinds there are.
    return true;
}

void EncFileManagement::manageDBErrorInContext(const std::shared_ptr<platform::NSManagedObjectContext>&,
                                               const platform::Error& error) {
    // The unsaved changes stay in the context on purpose: the user is told,
    // nothing entered is thrown away, and the next save tries them again.
    ErrorManagement::displayCriticalError(error, "save DB");
}

// ---- Attribute encryption ----

std::optional<platform::Bytes> EncFileManagement::encryptStringForDeviceRef(
    const std::optional<std::string>& text, const std::optional<std::string>& deviceID) const {
    // An empty text is stored as no value, so it comes back from decryption as nullopt, not as an
    // empty string.
    if (!text || text->empty()) return std::nullopt;
    platform::Bytes buffer = platform::toBytes(*text);
    if (!Crypto::encrypWithDeviceIDIfNecessary(buffer, deviceID, *dataKeys_)) {
        // The buffer began as a clear copy of the text and may still hold it after a failure, so
        // it is wiped before its memory is released.
        Encryption::wipeMemory(buffer);
        return std::nullopt;
    }
    return buffer;
}

std::optional<std::string> EncFileManagement::decryptDataWithDeviceRef(
    const std::optional<platform::Bytes>& data, const std::optional<std::string>& deviceID) const {
    return decryptBytesWithDeviceRef(data ? std::optional<std::span<const uint8_t>>(*data) : std::nullopt,
                                     deviceID ? std::optional<std::string_view>(*deviceID) : std::nullopt);
}

std::optional<std::string> EncFileManagement::decryptBytesWithDeviceRef(std::optional<std::span<const uint8_t>> data,
                                                                        std::optional<std::string_view> deviceID) const {
    if (!data || data->empty()) return std::nullopt;
    // The clear text is made in the answer itself (one object, returned in
    // place) so that no moved-from copy of it is left behind.
    std::optional<std::string> text(std::in_place);
    // The overload that does the work takes a string pointer, where null means no device. An empty
    // device name is not null and still goes through the key lookup.
    const std::optional<std::string> device = deviceID ? std::optional<std::string>(*deviceID) : std::nullopt;
    if (!decryptBytesWithDeviceRef(*data, device ? &*device : nullptr, *text)) text.reset();
    return text;
}

bool EncFileManagement::decryptBytesWithDeviceRef(std::span<const uint8_t> data, const std::string* deviceID,
                                                  std::string& text) const {
    if (data.empty()) {
        // The wipe must precede clear(), which only resets the length and would leave the previous
        // value's characters in the reused buffer.
        secureZero(text.data(), text.size());
        text.clear();
        return false;
    }
    bool ok = true;
    if (!deviceID)  // without a device the value is stored in the clear
        text.assign(data.begin(), data.end());
    else
        ok = dataKeys_->decryptTextWithDataKeyForDevice(data, *deviceID, text);
    // The check covers values stored in the clear as well as decrypted ones, so damaged bytes are
    // refused on either path.
    if (ok && !DataKeyFactory::isDataConsistent(
                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
        ok = false;
    if (!ok) {
        secureZero(text.data(), text.size());
        text.clear();
    }
    return ok;
}

// ---- Encryption settings ----

int64_t EncFileManagement::fileLimitValue() const {
    auto megabytes =
        megabytesFrom(platform::NSUserDefaults::standardUserDefaults()->objectForKey(kSettingEncryptionSizeLimitKey));
    if (!megabytes) return std::numeric_limits<int64_t>::max();
    // Shifting a larger count would overflow: the highest that fits is 8796093022207 MiB. Anything
    // above it is treated as no limit.
    if (*megabytes > (std::numeric_limits<int64_t>::max() >> 20)) return std::numeric_limits<int64_t>::max();
    // MiB to bytes: a setting of 10 gives 10485760.
    return *megabytes << 20;
}

// The NoAES256 default wins over any size limit. The limit itself is exclusive: with 10 MiB set, a
// file of 10485759 bytes is encrypted and one of 10485760 is not. With a limit of 0, no file is.
bool EncFileManagement::AES256EncryptionActiveForFileSize(int64_t size) const {
    if (platform::NSUserDefaults::standardUserDefaults()->boolForKey(kNoAES256Key)) return false;
    const int64_t limit = fileLimitValue();
    // Without a limit every file is encrypted, whatever its size.
    return limit == std::numeric_limits<int64_t>::max() || limit > size;
}

void EncFileManagement::promptEncryptionError() {
    ErrorManagement::displayCriticalErrorMessage(
        platform::NSLocalizedString("An error occured during encryption operation"));
}

// ---- Attribute lists and categories ----

std::vector<std::string> EncFileManagement::getCategoryField(const std::string& mode) const {
    return select(categoryFields(), mode);
}

std::vector<std::string> EncFileManagement::getItemField(const std::string& mode) const {
    return select(itemFields(), mode);
}

std::vector<std::string> EncFileManagement::getFIELD_VALUE_Field(const std::string& mode) const {
    return select(fieldValueFields(), mode);
}

// CAT_NAME is matched against categoryId, so it holds an identifier rather than a display name.
// Null means no context, a failed fetch or no match; of these only the failed fetch is logged as
// an error.
std::shared_ptr<CATEGORY> EncFileManagement::getCatForItem(const ITEM& item) const {
    auto context = item.managedObjectContext();
    if (!context) return nullptr;
    // Off the main thread this only warns; the fetch still runs on the calling thread.
    if (!platform::MainRunLoop::isMainThread())
        DDLogWarn(">>>>>!!!!!! Not calling executeFetchRequest from the main thread !!!!!! | {}: {} (l.{})", __FILE__,
                  __func__, __LINE__);
    platform::NSFetchRequest request(CATEGORY::kEntityName);
    request.setPredicate(platform::NSPredicate::predicateWithFormat("categoryId==%@", {item.valueForKey("CAT_NAME")}));
    platform::Error error;
    auto found = context->executeFetchRequest(request, &error);
    if (!found) {
        DDLogError("Error retrieving Cat for item : {}", error.localizedDescription());
        return nullptr;
    }
    // The request sets no sort order, so if several categories share the identifier, which one is
    // returned is not defined here.
    for (const auto& object : *found)
        if (auto category = std::dynamic_pointer_cast<CATEGORY>(object)) return category;
    return nullptr;
}

// The context and fileContext must belong to the same target store, since the category goes into
// one and the key record into the other. fileContext must already be owned by a shared_ptr for
// shared_from_this to work.
std::shared_ptr<CATEGORY> EncFileManagement::createCategoryIntoDBContext(
    const std::shared_ptr<platform::NSManagedObjectContext>& context, ContextObject& fileContext,
    const CATEGORY& model) {
    if (!context) return nullptr;
    auto category =
        std::dynamic_pointer_cast<CATEGORY>(context->insertNewObjectForEntityForName(CATEGORY::kEntityName));
    if (!category) return nullptr;
    // Encrypted values travel as ciphertext, still under the model's device.
    for (const auto& name : getCategoryField("ALL")) category->setValue(model.valueForKey(name), name);
    // This has to follow the copy loop: categoryId is among the copied names and would otherwise
    // overwrite the new identifier with the model's, making getCatForItem ambiguous within one
    // store.
    category->setcategoryId(CryptoHelper::getUUID());
    auto device = category->ENCRYPT_DEVICE();
    // ENCRYPT_DEVICE was copied from the model, so it names the key behind the copied ciphertext.
    // Without a device the values are clear and no key record is needed.
    if (device && !device->empty()) {
        // The target store needs the device's key record to read those values.
        Keys::addKeyInContextWithDataKey(fileContext.shared_from_this(), dataKeys_->getDataKeyForDevice(*device),
                                         *device);
    }
    return category;
}

}  // namespace kestrin
