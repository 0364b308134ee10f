#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class NSUserDefaults;
}

namespace kestrin {

// Whether this device reaches the internet, found by loading one small web
// page: data came back, or not. The device's network switch off answers NO
// without a load; a probe that has no page to ask answers with the switch
// alone. Main thread; the answer comes later on the main queue, never inside
// the call.
class InternetProbe {
public:
    // The setting that names the page's address.
    static constexpr const char* kAddressKey = "KestrinInternetProbeURL";
    // The page of the app's backend service that is asked when no setting names one.
    static constexpr const char* kBackendPagePath = "/connectivity";
    static constexpr double kTimeoutSeconds = 15.0;

    // The address the device's settings name, else the app's Info setting,
    // else the connectivity page of the backend service that the app is
    // configured with; none when nothing names an address.
    static std::optional<std::string> addressFromSettings(const platform::NSUserDefaults& defaults);

    InternetProbe() = default;
    explicit InternetProbe(std::optional<std::string> address) : address_(std::move(address)) {}

    void isInternetAvailable(std::function<void(bool)> completion) const;
    const std::optional<std::string>& address() const { return address_; }

private:
    std::optional<std::string> address_;
};

}  // namespace kestrin
