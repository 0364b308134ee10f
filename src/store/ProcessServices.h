#pragma once

#include <memory>

namespace kestrin {

class AuthenticationManagement;
class CryptoHelper;
class DataKeyFactory;
class EncFileManagement;
class MasterKeyManagement;

// The services behind the app's vault that live as long as the process: the
// data keys (whose main key file is the device's), the master key, the value
// cipher, the encrypted files and the login state, all on the same key
// holders. They are made together, once, on the first call from any thread,
// and never replaced: only the app's store registry can be reset, and the
// app's vault (Vault::app) is made again around it with these.
struct ProcessServices {
    std::shared_ptr<DataKeyFactory> dataKeys;
    std::shared_ptr<MasterKeyManagement> masterKeys;
    std::shared_ptr<CryptoHelper> cipher;
    std::shared_ptr<EncFileManagement> files;
    std::shared_ptr<AuthenticationManagement> authentication;

    static const ProcessServices& get();
};

}  // namespace kestrin
