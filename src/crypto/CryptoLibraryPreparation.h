#pragma once

#include <thread>

namespace kestrin {

// Loads the crypto library on a thread of its own while the app starts
// (openssl::prepare): its first operation then waits only for what is left.
// Joins the thread when it goes, so make it where the app's run ends.
class CryptoLibraryPreparation {
public:
    CryptoLibraryPreparation();
    ~CryptoLibraryPreparation();
    CryptoLibraryPreparation(const CryptoLibraryPreparation&) = delete;
    CryptoLibraryPreparation& operator=(const CryptoLibraryPreparation&) = delete;

private:
    std::thread worker_;
};

}  // namespace kestrin
