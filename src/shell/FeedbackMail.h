#pragma once

#include <string>

namespace kestrin {

// The feedback mail of the About screen: its subject, recipient and HTML
// body. The body is one fixed page (a greeting, a table of device, app and
// wished feature, and thanks); every text put into it is HTML-escaped, so a
// device name or a translation cannot add markup. Pure text work; any thread.
class FeedbackMail {
public:
    // The maker's feedback mailbox, the mail's one recipient.
    static constexpr const char* kFeedbackAddress = "feedback@kestrin.example";
    // Localisation keys.
    static constexpr const char* kSubject = "Feedback Kestrin";
    static constexpr const char* kDearUser = "Dear user";
    static constexpr const char* kIntroduction =
        "We hope you're enjoying using Kestrin as much as we enjoyed building it!<br/>We'd love to hear from you and "
        "improve the features of our App. If you have an idea you'd like to see in our product, please let us know:";
    static constexpr const char* kDeviceLabel = "Device";
    static constexpr const char* kAppLabel = "App";
    static constexpr const char* kFeatureLabel = "Feature you'd like to see in Kestrin";
    static constexpr const char* kThanks = "Thanks";
    static constexpr const char* kTeam = "Kestrin Team";

    // What the body tells about the device and the app.
    struct Facts {
        // Width in points of a document preview on this device class (the
        // table's width), truncated.
        int tableWidth = 0;
        std::string deviceModel;
        std::string displayName;
        std::string shortVersion;
    };

    // The facts of this device and this build (main thread: reads the device).
    static Facts currentFacts();
    // The localised subject.
    static std::string subject();
    // The HTML body for the facts, with the localised texts. The introduction
    // keeps its one line break: the break is the only markup it may carry.
    static std::string htmlBody(const Facts& facts);
};

}  // namespace kestrin
