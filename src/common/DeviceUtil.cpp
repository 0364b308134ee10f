/*
 * Answers questions about the hardware by reducing the machine name of the current device profile
 * to a model identifier, then testing it as text, as a number or as a key into the model table.
 * The number and text tests strip a lower-cased copy of the identifier, while table lookups use
 * its original case and go through the shared instance that holds the table. Screen, idiom and
 * camera answers come straight from the profile and need no instance.
 */
#include "common/DeviceUtil.h"

#include <charconv>
#include <mutex>

#include "common/CommonSingletons.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singleton.h"

namespace {


// Changes only A to Z, whatever the locale, so the bytes of other UTF-8 characters pass through
// untouched.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The piece must not be empty: an empty one is found again at the same position and the loop would
// not end.
std::string removingAll(std::string text, const std::string& piece) {
    for (size_t pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos)) {
        text.erase(pos, piece.size());
    }
    return text;
}

// The number at the start of a text, as the platform's `floatValue` reads it:
// leading spaces skipped, an optional sign, digits with an optional fraction
// and exponent; 0 when there is none.
float floatValue(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\n");
    if (start == std::string::npos) return 0;
    bool negative = false;
    // The sign is consumed here because std::from_chars does not accept a leading plus.
    if (text[start] == '+' || text[start] == '-') negative = text[start++] == '-';
    float value = 0;
    const char* begin = text.data() + start;
    // Reading stops at the first character that cannot continue the number and always takes "." as
    // the decimal point, whatever the locale.
    const auto result = std::from_chars(begin, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc()) return 0;
    return negative ? -value : value;
}

// The model identifier without the given prefix, "," read as the decimal point.
float modelNumber(const std::string& prefix) {
    // "iPhone7,2" becomes "iphone7,2", then "7,2", then 7.2. With the other family's prefix the
    // letters stay in front ("ipad4.1"), so the result is 0 and the callers' range tests fail.
    std::string text = removingAll(lowerAscii(DeviceUtil::platform()), prefix);
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    return floatValue(text);
}

// Keeps the comma, so callers compare exact text such as "7,1" and avoid float rounding.
std::string phoneModelNumber() { return removingAll(lowerAscii(DeviceUtil::platform()), "iphone"); }

}  // namespace

DeviceUtil::DeviceUtil() {
    const auto path = ::platform::NSBundle::mainBundle().pathForResource("model-identifiers", "plist");
    if (!path) return;
    std::optional<::platform::Value> table = ::platform::PropertyList::readFile(*path);
    // A file whose root is not a dictionary is ignored, which leaves the table null just as a
    // missing file does.
    if (table && table->dictionary()) devicesDict_ = std::move(*table);
}

platform::Singleton<DeviceUtil>& DeviceUtil::shared() {
    // Built on first use, and only once even with several threads. The lambda calls new directly
    // because std::make_shared cannot reach the private constructor.
    static platform::Singleton<DeviceUtil> instance(&kestrin::CommonSingletons::group(),
                                                    [] { return std::shared_ptr<DeviceUtil>(new DeviceUtil()); });
    return instance;
}

std::shared_ptr<DeviceUtil> DeviceUtil::sharedInstance() { return shared().get(); }

void DeviceUtil::resetSharedInstance() { shared().reset(); }

std::string DeviceUtil::getSysInfoByName(const char* name) {
    // Must come before the std::string is built, which may not be given a null pointer.
    if (!name) return {};
    const ::platform::DeviceProfile& profile = ::platform::DeviceProfile::current();
    const std::string key = name;
    if (key == "hw.machine") return profile.machine;
    if (key == "hw.model") return profile.hwModel;
    return {};
}

std::string DeviceUtil::platform() {
    std::string machine = getSysInfoByName("hw.machine");
    // Lower case serves only the search; the identifier is returned as the profile spells it,
    // since it is also the table key.
    const std::string lower = lowerAscii(machine);
    if (lower.find("iphone") == std::string::npos && lower.find("ipad") == std::string::npos) {
        return getSysInfoByName("hw.model");
    }
    return machine;
}

::platform::Value DeviceUtil::currentModelEntry() const {
    const ::platform::Value& entry = devicesDict_[platform()];
    // Anything but a dictionary is turned into null, so callers can subscript the result and get
    // their fallback.
    return entry.dictionary() ? entry : ::platform::Value();
}

std::string DeviceUtil::platformString() {
    // The entry is held by value in a local, which keeps the string pointer taken from it valid
    // until the name is copied out.
    const ::platform::Value entry = sharedInstance()->currentModelEntry();
    if (const std::string* name = entry["Device"].string()) return *name;
    return platform();
}

bool DeviceUtil::isCurrentDeviceiPhone6Plus() {
    const std::string number = phoneModelNumber();
    return number == "7,1" || number == "8,2";
}

bool DeviceUtil::isCurrentDeviceiPhone6() { return phoneModelNumber() == "7,2"; }

bool DeviceUtil::isCurrentDeviceGreaterThanOrEqualToiPhone6() { return modelNumber("iphone") > 7.0f; }

bool DeviceUtil::isCurrentDeviceGreaterThanOrEqualToiPadAir() {
    // The bounds are taken in single precision, like the number, so 4,1 and 4,3 belong.
    const float number = modelNumber("ipad");
    // For example iPad4,4 reads as 4.4 and fails both tests, while iPad5,1 reads as 5.1 and passes
    // the first.
    return number > 5.0f || (number >= 4.1f && number <= 4.3f);
}

bool DeviceUtil::isCurrentDeviceiPhone4S() { return ::platform::DeviceProfile::current().screenHeight == 480.0; }

bool DeviceUtil::isCurrentDeviceiPhone5() { return ::platform::DeviceProfile::current().screenHeight == 568.0; }

bool DeviceUtil::isCurrentDeviceiPhone() {
    return ::platform::DeviceProfile::current().idiom == ::platform::DeviceProfile::Idiom::Phone;
}

bool DeviceUtil::isCurrentDeviceiPad() {
    return ::platform::DeviceProfile::current().idiom == ::platform::DeviceProfile::Idiom::Pad;
}

bool DeviceUtil::isCurrentDeviceSlow() {
    return sharedInstance()->currentModelEntry()["isSlow"].boolOr(false);
}

bool DeviceUtil::isKestrinAuthorizedToAccessTheCamera() {
    return ::platform::DeviceProfile::current().cameraAvailable;
}
