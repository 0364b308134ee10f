#include "store/NSManagedObject+Encryption.h"

#include <utility>

#include "crypto/DataKeyFactory.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/coredata/NSManagedObject.h"

namespace kestrin::Encryption {

ObjectReencryption reencryptObjectForKey(platform::NSManagedObject& object, std::string_view key,
                                         std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey) {
    const platform::Value stored = object.valueForKey(key);
    const platform::Bytes* sealed = stored.data();
    if (!sealed || sealed->empty()) return ObjectReencryption::Empty;
    platform::Bytes work;
    work.reserve(sealed->size() + 16);  // sealing again fits without a reallocation
    work.assign(sealed->begin(), sealed->end());
    // The value is opened once: the text check and the new seal use the same buffer.
    if (!Crypto::decryptWithBinaryKey(work, oldKey)) return ObjectReencryption::LeftAsIs;
    if (work.empty() || !DataKeyFactory::isDataConsistent(work)) {
        wipeMemory(work);
        return ObjectReencryption::LeftAsIs;
    }
    if (!Crypto::encryptWithBinaryKey(work, newKey)) {
        wipeMemory(work);
        return ObjectReencryption::LeftAsIs;
    }
    if (!object.setValue(platform::Value(std::move(work)), key)) return ObjectReencryption::LeftAsIs;
    return ObjectReencryption::Reencrypted;
}

}  // namespace kestrin::Encryption
