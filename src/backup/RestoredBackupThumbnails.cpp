/*
 * Keeps one process-wide generator behind a mutex and forwards thumbnail requests to it.
 * Installing and reading the generator take the same lock, while the call itself works on a copy.
 */
#include "backup/RestoredBackupThumbnails.h"

#include <mutex>

#include "platform/log/DDLog.h"

namespace kestrin {

namespace {

std::mutex& generatorMutex() {
    static std::mutex mutex;
    return mutex;
}

RestoredBackupThumbnails::Generator& generatorSlot() {
    static RestoredBackupThumbnails::Generator generator;
    return generator;
}

}  // namespace

void RestoredBackupThumbnails::setGenerator(Generator generator) {
    std::lock_guard lock(generatorMutex());
    generatorSlot() = std::move(generator);
}

void RestoredBackupThumbnails::generateThumbnailForItems(const Items& items, const Progress& progress,
                                                         const Completion& completion) {
    // Copied under the lock but called after its release, so a slow generator holds up no
    // setGenerator call and one that calls setGenerator itself does not deadlock.
    Generator generator;
    {
        std::lock_guard lock(generatorMutex());
        generator = generatorSlot();
    }
    if (!generator) {
        DDLogWarn("restore: no thumbnail generator; {} items wait for the next regeneration", items.size());
        if (completion) completion(true);
        return;
    }
    generator(items, progress, completion);
}

}  // namespace kestrin
