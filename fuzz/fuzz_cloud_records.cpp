// What the cloud record service reads back from the shared cloud folder or
// from a caller: push payload files in a device's inbox, change tokens, and
// the stored fields of records. The first byte picks the reader.
#include <filesystem>

#include "FuzzInput.h"
#include "platform/cloudkit/CKChangeTokenCoder.h"
#include "platform/cloudkit/CKPushInbox.h"
#include "platform/cloudkit/CKPushPayload.h"
#include "platform/cloudkit/CKRecordCoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto bytes = kestrin::fuzz::bytesOf(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            (void)platform::CKPushPayload::read(bytes);
            break;
        case 1:
            (void)platform::CKChangeTokenCoder::decode(platform::CKServerChangeToken(bytes));
            break;
        case 2: {
            const auto fields = platform::CKRecordCoder::decode(bytes);
            if (fields) {
                platform::CKRecord record("ITEM", platform::CKRecordID("R", platform::CKRecordZoneID("z")));
                (void)platform::CKRecordCoder::applyFields(record, *fields, std::nullopt, nullptr);
            }
            break;
        }
        default: {
            // A payload file in an inbox, taken as the receiver takes it.
            const auto inbox = kestrin::fuzz::scratchFolder() / "inbox";
            std::filesystem::create_directories(inbox);
            if (!kestrin::fuzz::writeInput(inbox / "00000000000000000001-A.push", data + 1, size - 1)) return 0;
            (void)platform::CKPushInbox(inbox).take();
            std::filesystem::remove_all(inbox);
            break;
        }
    }
    return 0;
}
