/*
 * Makes two encoded pictures of a card exactly once, on a queue or on the thread that asks first.
 * The state goes from Waiting to Making to Made under the mutex, and whoever moves it to Making
 * does the work.
 */
#include "items/CardFileEncodings.h"

#include "items/ItemInterationController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/UniqueMutexLock.h"
#include "platform/graphics/UIImage.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin {

std::shared_ptr<CardFileEncodings> CardFileEncodings::start(const ImagePtr& card) {
    auto encodings = std::make_shared<CardFileEncodings>(card);
    // The closure shares ownership, so the object outlives the queued work even if the caller lets
    // go of it.
    platform::DispatchQueue::global(platform::DispatchPriority::Default)->async([encodings] {
        encodings->makeIfWaiting();
    });
    return encodings;
}

const CardFileEncodings::Encoded& CardFileEncodings::get() {
    // False means another thread has begun or finished; if the files are made already, the wait
    // returns at once.
    if (!makeIfWaiting()) {
        platform::UniqueMutexLock lock(mutex_);
        lock.wait(made_, [this]() KESTRIN_REQUIRES(mutex_) { return state_ == State::Made; });
    }
    // Read without the lock: after Made the files are not written again.
    return encoded_;
}

bool CardFileEncodings::makeIfWaiting() {
    {
        // The lock covers only the claim, not the slow encoding that follows.
        platform::MutexLock lock(mutex_);
        if (state_ != State::Waiting) return false;
        state_ = State::Making;
    }
    // As the writers make them: the grid's card from the card, the list's
    // picture from the grid's card.
    Encoded encoded;
    const auto fitted = EncFileManagement::resizeImageForDocumentType(card_, FileTypeThumbnailCardSpringBoard);
    encoded.card =
        fitted ? file_structure::imageWithFileRepresentation(fitted, ItemInterationController::compressionForCache())
               : nullptr;
    if (encoded.card) {
        const auto list = EncFileManagement::resizeImageForDocumentType(encoded.card, FileTypeThumbnailCardListMode);
        encoded.list = list ? file_structure::imageWithFileRepresentation(list, 0) : nullptr;
    }
    // Both pictures or neither: a card without its list copy is dropped.
    if (!encoded.list) encoded.card.reset();
    {
        platform::MutexLock lock(mutex_);
        encoded_ = std::move(encoded);
        state_ = State::Made;
    }
    made_.notify_all();
    return true;
}

}  // namespace kestrin
