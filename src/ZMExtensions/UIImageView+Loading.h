#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIImage;
class UIImageView;
}  // namespace platform

// Image views filled from web addresses through the shared picture loader.
// Nothing is stored on the view; each load lives until its completion has run
// on the main thread. Main thread only.
namespace zm {

// The main-bundle picture shown for a user without avatar.
inline constexpr const char* kUserIconImageName = "UserIcon";
// The social network's graph address that precedes the user identifier.
inline constexpr const char* kFacebookGraphAddress = "https://graph.facebook.com/";

// Shows the placeholder and loads the address; the picture goes into the view
// only when `validityBlock` still answers true as it arrives (it is not asked
// when no picture arrived). Otherwise the view keeps what it shows.
void setImageURL(const std::shared_ptr<platform::UIImageView>& imageView, const std::optional<std::string>& url,
                 const std::shared_ptr<platform::UIImage>& placeHolder, std::function<bool()> validityBlock);

// Two stages: when the full picture `url` is already kept, only it is loaded
// (as above). Otherwise `firstURL` is loaded first; when it arrives and the
// block holds, it is shown and the full picture is loaded the same way. A
// first stage that fails (or a block that answers false) ends it all.
void setImageURL(const std::shared_ptr<platform::UIImageView>& imageView, const std::optional<std::string>& firstURL,
                 const std::optional<std::string>& url, const std::shared_ptr<platform::UIImage>& placeHolder,
                 std::function<bool()> validityBlock);

// The user's avatar from the social network ("UserIcon" meanwhile, or the
// avatar kept from before), refreshed by the server's cache rules; when
// `enable` is false the view ends with a grey copy of what it shows. Without
// an identifier the view shows "UserIcon" and nothing loads. The identifier
// is percent-encoded into the address, after `graphAddress`.
void loadFacebookAvatar(const std::shared_ptr<platform::UIImageView>& imageView,
                        const std::optional<std::string>& userIdentifier, bool enable = true,
                        const std::string& graphAddress = kFacebookGraphAddress);

// Shows the default picture (none clears the view), then loads the address,
// ending with the loaded picture or, when none arrived, the default one.
void ZMSetImageWithURL(const std::shared_ptr<platform::UIImageView>& imageView, const std::optional<std::string>& url,
                       const std::shared_ptr<platform::UIImage>& defaultImage = nullptr);

}  // namespace zm
