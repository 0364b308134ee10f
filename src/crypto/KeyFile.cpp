/*
 * Reads and saves the key file's dictionary, with a fallback to the previous file when a save
 * fails. save() copies the current file aside, writes the new one through the given writer, then
 * either removes the copy or puts it back. The writer is a parameter, so the restore path does not
 * rely on the write being atomic.
 */
#include "crypto/KeyFile.h"

#include "crypto/CryptoHelper.h"
#include "crypto/NSError+Encryption.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"

namespace kestrin {

using platform::NSFileManager;

KeyFile::Writer KeyFile::atomicWriter() {
    return [](const std::filesystem::path& path, const platform::Bytes& bytes, platform::Error* error) {
        return NSFileManager::writeAtomically(path, bytes, NSFileManager::Protection::Complete, error);
    };
}

std::filesystem::path KeyFile::temporaryPath(const std::filesystem::path& path) {
    // Appended to the whole name, so "a.plist" gives "a.plist~temp" in the same folder.
    return std::filesystem::path(path.string() + "~temp");
}

std::optional<platform::Value::Dictionary> KeyFile::readDictionary(const std::filesystem::path& path) {
    if (!NSFileManager::fileExistsAtPath(path)) return std::nullopt;
    std::optional<platform::Value> root = platform::PropertyList::readFile(path);
    if (!root || !root->dictionary()) return std::nullopt;
    return *root->dictionary();
}

bool KeyFile::save(const platform::Value::Dictionary& dictionary, const std::filesystem::path& path,
                   const Writer& writer, platform::Error* error) {
    const std::filesystem::path temporary = temporaryPath(path);
    // A copy left by an interrupted save goes first, so that what a failure restores is the file
    // this save found.
    if (NSFileManager::fileExistsAtPath(temporary)) NSFileManager::removeItemAtPath(temporary);

    // The previous file stays in place while the new one is written (the write
    // renames over it); the "~temp" copy is what a failure restores from. A
    // copy, not a link: a writer that changed the file in place would change
    // a linked copy too.
    bool hadPrevious = NSFileManager::fileExistsAtPath(path);
    // Without a fallback copy nothing is written at all, and the caller gets the copy's own error.
    if (hadPrevious && !NSFileManager::copyItemAtPath(path, temporary, error)) return false;

    // Kept apart from the caller's error: the cause goes to the log, while the caller gets one of
    // the two key-saving codes below.
    platform::Error writeError;
    // Making the directory is part of the write, so its failure takes the same restore path.
    bool written = NSFileManager::createDirectoryAtPath(path.parent_path(), &writeError) &&
                   writer(path, platform::PropertyList::write(platform::Value(dictionary),
                                                              platform::PropertyList::Format::XML),
                          &writeError);
    if (written) {
        if (hadPrevious) NSFileManager::removeItemAtPath(temporary);
        // Protection is applied after the write, to the file now at the path; its outcome does not
        // change the answer.
        CryptoHelper().activateHardwareProtectionForFileAtPath(path);
        return true;
    }

    DDLogError("Error savingDataKey at path:{} : old key will be restored ({})", path.string(),
               writeError.localizedDescription());
    // The first code is given just when the old file is back in place; a first save that fails has
    // nothing to restore and falls to the fatal one.
    if (hadPrevious && NSFileManager::replaceItemAtPath(path, temporary))
        return platform::fail(error, Encryption::errorSavingDataKey(path));
    return platform::fail(error, Encryption::errorSavingDataKeyFatal());
}

}  // namespace kestrin
