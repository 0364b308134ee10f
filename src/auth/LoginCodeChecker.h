#pragma once

#include <string>

namespace kestrin {

// Decides what a complete code opens. The login controller asks its checker
// and acts on the verdict, so every host (the lock door, a category, another
// device's key, the extension) reuses the same controller with its own check.
// Implementations never log or keep the code. Main thread.
class LoginCodeChecker {
public:
    enum class Verdict {
        Wrong,  // opens nothing
        Good,   // the code this screen asks for
        Decoy,  // the decoy code, which opened the decoy vault
    };
    virtual ~LoginCodeChecker() = default;
    virtual Verdict checkCode(const std::string& code) = 0;
};

}  // namespace kestrin
