/*
 * Answers biometric checks from a stored settings file instead of a sensor. Settings are read
 * afresh for each query, so a change takes effect at the next call. An evaluation first passes the
 * availability test, then takes the configured answer, and the outcome reaches the caller through
 * a reply on the high-priority global queue.
 */
#include "platform/security/LAContext.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/PropertyList.h"

namespace platform {
namespace {

std::filesystem::path settingsFile() { return DeviceFolder::home() / "biometrics.plist"; }

Error laError(long code, const std::string& text) { return Error::withDescription(LAErrorDomain, code, text); }

}  // namespace

BiometricSettings BiometricSettings::current() {
    BiometricSettings s;
    // Without a readable dictionary the defaults stay: available, enrolled, answer 0.
    if (auto stored = PropertyList::readFile(settingsFile()); stored && stored->dictionary()) {
        s.available = (*stored)["available"].boolOr(s.available);
        s.enrolled = (*stored)["enrolled"].boolOr(s.enrolled);
        s.nextAnswer = static_cast<long>((*stored)["nextAnswer"].integerOr(s.nextAnswer));
    }
    return s;
}

bool BiometricSettings::save(const BiometricSettings& settings) {
    Value v;
    v.set("available", settings.available);
    v.set("enrolled", settings.enrolled);
    v.set("nextAnswer", static_cast<long long>(settings.nextAnswer));
    return PropertyList::writeFile(v, settingsFile(), PropertyList::Format::XML);
}

bool LAContext::canEvaluatePolicy(LAPolicy, Error* error) const {
    const auto s = BiometricSettings::current();
    if (!s.available) return fail(error, laError(LAErrorTouchIDNotAvailable, "Biometry is not available on this device."));
    if (!s.enrolled) return fail(error, laError(LAErrorTouchIDNotEnrolled, "No fingers are enrolled."));
    return true;
}

void LAContext::evaluatePolicy(LAPolicy policy, const std::string&,
                               std::function<void(bool, const Error&)> reply) const {
    Error error;
    // 0 means a match; a failed precondition puts its own nonzero code here, for example -7 when
    // no finger is enrolled.
    long answer = 0;
    if (!canEvaluatePolicy(policy, &error)) answer = error.code;
    else answer = BiometricSettings::current().nextAnswer;
    // The task shares ownership of the matched flag, so the context may be destroyed before the
    // reply runs.
    DispatchQueue::global(DispatchPriority::High)->async([answer, error, matched = matched_, reply = std::move(reply)] {
        // Set before the reply, so a callback that asks hasMatched() already sees true.
        if (answer == 0) matched->store(true);
        if (answer == 0) reply(true, Error());
        else if (!error.domain.empty()) reply(false, error);
        else reply(false, laError(answer, "Biometric check failed."));
    });
}

}  // namespace platform
