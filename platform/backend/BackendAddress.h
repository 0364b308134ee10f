#pragma once

#include <optional>
#include <string>

namespace platform {

// Where the backend service is reached: its base address, under which the
// service answers "/classes/<class>", "/files/<name>" and "/functions/<name>".
// The device's setting under kSettingKey wins; else the environment variable
// kEnvironmentOverride (how `make run` hands the app the backend it started);
// else the Info key kInfoKey; else kDefault. Any final "/" is dropped.
class BackendAddress {
public:
    static constexpr const char* kSettingKey = "BackendServerURL";
    static constexpr const char* kInfoKey = "BackendServerURL";
    static constexpr const char* kEnvironmentOverride = "KESTRIN_BACKEND_URL";
    static constexpr const char* kDefault = "https://backend.kestrin.invalid";

    static std::string baseURL();
    // The address that the setting, the environment or the Info key names;
    // none when none of them does (kDefault is not taken).
    static std::optional<std::string> configuredBaseURL();
};

}  // namespace platform
