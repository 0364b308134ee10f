/*
 * Runs openssl::prepare on a worker that starts with the object and is joined before it is
 * destroyed.
 */
#include "crypto/CryptoLibraryPreparation.h"

#include "crypto/OpenSSLCipher.h"

namespace kestrin {

CryptoLibraryPreparation::CryptoLibraryPreparation() : worker_([] { openssl::prepare(); }) {}

CryptoLibraryPreparation::~CryptoLibraryPreparation() {
    // Destroying a std::thread that is still joinable would end the program.
    if (worker_.joinable()) worker_.join();
}

}  // namespace kestrin
