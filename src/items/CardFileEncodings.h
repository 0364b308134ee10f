#pragma once

#include <condition_variable>
#include <memory>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {
class UIImage;
}

namespace kestrin {

// A drawn card's two files made ahead: the card fitted to the grid's size
// with its JPEG, and the list's smaller copy of it with its PNG, each image
// carrying its encoding (UIImage::imageWithPreparedEncoding), so that the
// commit's writers only encrypt and write them. The work starts on a global
// queue as soon as the card is drawn, while the commit goes on; the writer
// that needs it first and finds it not begun does it itself. The bytes are
// those the writers would make from the card. Safe on any thread.
class CardFileEncodings {
public:
    using ImagePtr = std::shared_ptr<platform::UIImage>;
    struct Encoded {
        // Null when the card could not be fitted or encoded: the writers then
        // work from the card itself, as without this.
        ImagePtr card;
        ImagePtr list;
    };

    // Starts making the files of `card` (not null).
    static std::shared_ptr<CardFileEncodings> start(const ImagePtr& card);

    // The card the files are made from.
    const ImagePtr& card() const { return card_; }
    // The files, once made (here when the queue has not begun them).
    const Encoded& get();

    explicit CardFileEncodings(ImagePtr card) : card_(std::move(card)) {}

private:
    enum class State { Waiting, Making, Made };
    // Makes the files unless another thread has begun them; false then.
    bool makeIfWaiting();

    const ImagePtr card_;
    platform::Mutex mutex_;
    std::condition_variable made_;
    State state_ KESTRIN_GUARDED_BY(mutex_) = State::Waiting;
    Encoded encoded_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
