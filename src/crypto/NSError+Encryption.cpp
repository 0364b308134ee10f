/*
 * Builds the error values of key handling. Each error function pairs one code with one message and
 * passes both to make, which adds the domain and stores the text in the user info. No state is
 * kept between calls, and building an error performs none of the actions its text speaks of. The
 * texts are fixed English apart from one localised line.
 */
#include "crypto/NSError+Encryption.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"

namespace kestrin::Encryption {

namespace {

// The single place where domain and user-info key are applied, so a new error built through it
// stays readable by code that looks up kErrorMessageKey.
platform::Error make(long code, std::string message) {
    platform::Value info;
    info.set(kErrorMessageKey, std::move(message));
    return platform::Error(ZMErrorDomain, code, std::move(info));
}

}  // namespace

std::string defaultDateDescription(const platform::Date& date) {
    platform::NSDateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    // The zone must be UTC because the suffix below is a fixed literal. An instant of 01:30 at one
    // hour east of UTC comes out as "00:30:00 +0000"; with local time the digits would contradict
    // the suffix.
    formatter.setTimeZone(platform::NSDateFormatter::TimeZone::utc());
    return formatter.stringFromDate(date) + " +0000";
}

platform::Error errorNoEncryptionKeyAvailableNeedRestart() {
    return make(ZMErrorNoEncryptionKeyAvailableNeedRestart,
                "No encryption key is available for this device! Please restart the application");
}

platform::Error errorUserNeedToAuthenticate() {
    return make(ZMErrorUserNeedToAuthenticate, "User need to authenticate");
}

platform::Error errorNoEncryptionKeyAvailableForDevice(const std::string& deviceID, const platform::Date& created) {
    return make(ZMErrorNoEncryptionKeyAvailableForDevice,
                platform::NSLocalizedString("No encryption key is available for this item") +
                    "\n(device ID:" + deviceID + ", created:" + defaultDateDescription(created) + ")");
}

platform::Error errorNotAuthenticatedNeedRestart() {
    return make(ZMErrorNotAuthenticatedNeedRestart, "Your are not authenticated, please restart your application");
}

platform::Error errorDocumentFileIsMissing() {
    return make(ZMErrorDocumentFileIsMissing, "Document File is missing");
}

platform::Error errorDataKeyUserNotAuthenticated() {
    return make(ZMErrorDataKeyUserNotAuthenticated, "Error : DataKey cannot be saved. User is not authentificated");
}

platform::Error errorDataKeyCannotSaveEmptyDataKey() {
    return make(ZMErrorDataKeyCannotSaveEmptyDataKey, "Error: Cannot save empty dataKeys ");
}

platform::Error errorSavingDataKey(const std::filesystem::path& path) {
    // The text announces a restore that the caller has to carry out; when that fails too,
    // errorSavingDataKeyFatal is the error to report.
    return make(ZMErrorSavingDataKey, "Error savingDataKey at path:" + path.string() + " : old key will be restored");
}

platform::Error errorSavingDataKeyFatal() {
    return make(ZMErrorSavingDataKeyFatal, "The system couldn't restore the DataKeys, all your current data will be LOST");
}

platform::Error errorKeyConflictingForDevice(const std::string& deviceID) {
    return make(ZMErrorKeyConflictingForDevice, "New Key for device" + deviceID +
                                                    " is in conflict with an existing local key. \n Please contact the support.");
}

platform::Error errorDataKeyEncryptionChangeWithNoMasterKey() {
    return make(ZMErrorDataKeyEncryptionChangeWithNoMasterKey,
                " ChangeDataKeyEncryptionFromOldMasterKey  oldMasterKey is empty. \n Please contact the support.");
}

// Has the same numeric code as errorDataKeyEncryptionChangeWithNoMasterKey, so a handler can tell
// the two apart only by the message.
platform::Error errorKeyNotReadableForDevice(const std::string& deviceID) {
    return make(ZMErrorKeyNotReadableForDevice, "key linked to device:" + deviceID + " is not readable");
}

// This and the next error have separate codes, 12 and 13, so a caller can tell which of the two
// inputs was empty.
platform::Error errorAddKeyDataKeyEmpty() { return make(ZMErrorAddKeyDataKeyEmpty, "datakey is empty"); }

platform::Error errorAddKeyDeviceIDEmpty() { return make(ZMErrorAddKeyDeviceIDEmpty, "deviceId is empty"); }

platform::Error errorDataKeyMissingInDefaultContext() {
    return make(ZMErrorDataKeyMissingInDefaultContext,
                " No data key found for this item in the default context. \n Please contact the support.");
}

// The message holds a line break, as do the others that ask to contact support, so whatever shows
// or logs it must cope with two lines.
platform::Error errorInsertingKeyInAnEmptyDataKeyStorage() {
    return make(ZMErrorInsertingKeyInAnEmptyDataKeyStorage,
                "Error Inserting key in an empty DataKey Storage. \n Please contact the support.");
}

}  // namespace kestrin::Encryption
