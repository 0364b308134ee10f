/*
 * Allocates without clearing; the destructor wipes the prefix recorded by markWritten, so callers
 * must record their writes.
 */
#include "crypto/ChunkBuffer.h"

#include "crypto/SecureBytes.h"

namespace kestrin {

ChunkBuffer::ChunkBuffer(std::size_t capacity)
    : bytes_(std::make_unique_for_overwrite<uint8_t[]>(capacity)), capacity_(capacity) {}

ChunkBuffer::~ChunkBuffer() { secureZero(bytes_.get(), written_); }

}  // namespace kestrin
