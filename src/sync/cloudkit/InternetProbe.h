#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class NSUserDefaults;
}

namespace kestrin {

// Whether this device reaches the internet, found by loading one small web
// page: data came back, or not. The device's network switch off answers NO
// without a load. Main thread; the answer comes later on the main queue,
// never inside the call.
class InternetProbe {
public:
    // The setting that holds the page's address, and its built-in default.
    static constexpr const char* kAddressKey = "KestrinInternetProbeURL";
    static constexpr const char* kDefaultAddress = "https://www.kestrin.invalid/connectivity";
    static constexpr double kTimeoutSeconds = 15.0;

    // The address the device's settings name, else the app's Info setting,
    // else the default.
    static std::string addressFromSettings(const platform::NSUserDefaults& defaults);

    explicit InternetProbe(std::string address) : address_(std::move(address)) {}

    void isInternetAvailable(std::function<void(bool)> completion) const;
    const std::string& address() const { return address_; }

private:
    std::string address_;
};

}  // namespace kestrin
