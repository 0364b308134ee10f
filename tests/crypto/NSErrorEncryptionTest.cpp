/*
 * Compares the errors built by the Encryption functions with a table of expected codes and full
 * texts. Each row calls its function while the table is being built, and one loop then checks the
 * domain, the code and the user info of the result.
 */
#include <string>

#include <gtest/gtest.h>

#include "crypto/NSError+Encryption.h"

namespace kestrin {
namespace {

using namespace Encryption;

// Pairs a finished error with the code and text it must carry.
struct ErrorCase {
    platform::Error error;
    long code;
    std::string message;
};

TEST(NSErrorEncryption, EveryCodeAndMessage) {
    // A fixed instant lets the code 3 row compare its whole text. That row expects +0000, so the
    // date must be written in UTC whatever the machine's time zone.
    const platform::Date created = platform::Date::fromTimeIntervalSince1970(1700000000);  // 2023-11-14 22:13:20 UTC
    // Codes are not unique: 11 stands in two rows, which the message alone tells apart. Texts must
    // match to the character, spaces and line breaks included, so a reworded message needs its row
    // changed too.
    const ErrorCase cases[] = {
        {errorNoEncryptionKeyAvailableNeedRestart(), 1,
         "No encryption key is available for this device! Please restart the application"},
        {errorUserNeedToAuthenticate(), 2, "User need to authenticate"},
        {errorNoEncryptionKeyAvailableForDevice("DEV-1", created), 3,
         "No encryption key is available for this item\n(device ID:DEV-1, created:2023-11-14 22:13:20 +0000)"},
        {errorNotAuthenticatedNeedRestart(), 4, "Your are not authenticated, please restart your application"},
        {errorDocumentFileIsMissing(), 5, "Document File is missing"},
        {errorDataKeyUserNotAuthenticated(), 6, "Error : DataKey cannot be saved. User is not authentificated"},
        {errorDataKeyCannotSaveEmptyDataKey(), 7, "Error: Cannot save empty dataKeys "},
        {errorSavingDataKey("/x/UserKeys/keys"), 8, "Error savingDataKey at path:/x/UserKeys/keys : old key will be restored"},
        {errorSavingDataKeyFatal(), 9, "The system couldn't restore the DataKeys, all your current data will be LOST"},
        {errorKeyConflictingForDevice("DEV-2"), 10,
         "New Key for deviceDEV-2 is in conflict with an existing local key. \n Please contact the support."},
        {errorDataKeyEncryptionChangeWithNoMasterKey(), 11,
         " ChangeDataKeyEncryptionFromOldMasterKey  oldMasterKey is empty. \n Please contact the support."},
        {errorKeyNotReadableForDevice("DEV-3"), 11, "key linked to device:DEV-3 is not readable"},
        {errorAddKeyDataKeyEmpty(), 12, "datakey is empty"},
        {errorAddKeyDeviceIDEmpty(), 13, "deviceId is empty"},
        {errorDataKeyMissingInDefaultContext(), 14,
         " No data key found for this item in the default context. \n Please contact the support."},
        {errorInsertingKeyInAnEmptyDataKeyStorage(), 20,
         "Error Inserting key in an empty DataKey Storage. \n Please contact the support."},
    };
    for (const auto& c : cases) {
        // The message names the failing row, since a code could point to two.
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.error.domain, "ZMErrorDomain");
        EXPECT_EQ(c.error.code, c.code);
        const auto* info = c.error.userInfo.dictionary();
        ASSERT_NE(info, nullptr);
        // The message must be the sole entry, so adding another to the user info fails here.
        EXPECT_EQ(info->size(), 1u);
        EXPECT_EQ(c.error.userInfo["errorMessage"].stringOr(), c.message);
    }
}

}  // namespace
}  // namespace kestrin
