#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/graphics/UIColor.h"

namespace kestrin {

// What an item says about its main password's strength, for screens that
// show the level with its words, gauge fill and colour.
struct PasswordSecurityInfo {
    std::optional<std::string> description;
    unsigned securityLevel = 0;
    std::optional<double> securityPercent;
    std::optional<platform::UIColor> color;
};

// The password checker the item model rates passwords with: levels 0 (no
// password) to 5, their words, gauge fill, colour and picture. The password
// tools register their checker at start-up, tests register it or their own;
// with none registered every password rates 0 and a level has no words, so a
// missing registration shows as "no strength", never as a made-up one.
class PasswordStrength {
public:
    virtual ~PasswordStrength() = default;

    // Registers the checker the item model uses; null unregisters it (tests).
    // Safe on any thread.
    static void setShared(std::shared_ptr<PasswordStrength> checker);
    // The registered checker, or null.
    static std::shared_ptr<PasswordStrength> shared();
    // The tool tip of a level's words: "Password strength: <words>", localised.
    static std::string tooltip(const std::string& description);

    // The level of a password: 0 for none or "", else 1 to 5.
    virtual int securityLevelForPassword(const std::optional<std::string>& password) const = 0;
    // The level's localised words; none outside 0 to 5.
    virtual std::optional<std::string> securityLevelDescription(int level) const = 0;
    // The gauge fill, 0 to 1; none outside 0 to 5.
    virtual std::optional<double> securityLevelPercent(int level) const = 0;
    // The level's colour; none outside 0 to 5. Main thread.
    virtual std::optional<platform::UIColor> colorForSecurityLevel(int level) const = 0;
    // The level's gauge as PNG bytes; none outside 0 to 5 or when it cannot
    // be drawn. Main thread.
    virtual std::optional<platform::Bytes> securityLevelImage(int level) const = 0;
};

}  // namespace kestrin
