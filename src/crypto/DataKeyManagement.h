#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFile.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

// Reads and writes key files of the legacy form: each device's key text,
// encrypted under a text master key, stored as Base64 text in lines of 64
// characters (binary values are read too). Kept for installations and
// backups made before the current form.
class DataKeyManagement {
public:
    // The clear keys: nullopt for an empty text master key or when any value
    // does not decrypt to non-empty valid UTF-8 text; an empty map for a
    // missing or unreadable file.
    // Reads only the file: no state of the instance plays a part.
    static std::optional<DataKeyFactory::KeyMap> DEPRECATED_getDataKeysFromFileAtPath(const std::filesystem::path& path,
                                                                                      const std::string& masterKey);
    // Writes the key texts in the legacy form, saved like a current key file
    // (previous file kept on failure). Code 6 for an empty text master key,
    // code 7 for no keys, 8 or 9 when writing fails.
    bool DEPRECATED_saveDataKeys(const DataKeyFactory::KeyMap& keys, const std::string& masterKey,
                                 const std::filesystem::path& path, platform::Error* error) const;

    // Replaces the writer of key files (tests inject failures); null restores
    // the atomic writer.
    void setKeyFileWriter(KeyFile::Writer writer);

private:
    mutable platform::Mutex mutex_;
    KeyFile::Writer writer_ KESTRIN_GUARDED_BY(mutex_) = KeyFile::atomicWriter();
};

}  // namespace kestrin
