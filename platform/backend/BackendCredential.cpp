/*
 * Keeps credential text from lingering in memory: the destructor, both assignments and the move
 * constructor go through wipe.
 */
#include "platform/backend/BackendCredential.h"

#include <string.h>

#include <utility>

namespace platform {

void BackendCredential::wipe(std::string& text) noexcept {
    // The spare capacity may hold an earlier, longer value: all of it goes.
    text.resize(text.capacity());
    // explicit_bzero is not optimised away, though the text is emptied right after.
    explicit_bzero(text.data(), text.size());
    text.clear();
}

BackendCredential::BackendCredential(BackendCredential&& other) noexcept : kind(other.kind) {
    // A swap hands over the buffer itself, so no second copy of the value is made.
    value.swap(other.value);
    wipe(other.value);
}

BackendCredential& BackendCredential::operator=(const BackendCredential& other) {
    // Without this check the wipe would destroy the value about to be copied.
    if (this == &other) return *this;
    wipe(value);
    kind = other.kind;
    value = other.value;
    return *this;
}

BackendCredential& BackendCredential::operator=(BackendCredential&& other) noexcept {
    if (this == &other) return *this;
    wipe(value);
    kind = other.kind;
    value.swap(other.value);
    wipe(other.value);
    return *this;
}

BackendCredential::~BackendCredential() { wipe(value); }

bool BackendCredential::isWellFormed(std::string_view text) {
    // The length must match exactly: 63 or 65 characters fail.
    if (text.size() != kValueLength) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace platform
