#pragma once

#include <memory>

namespace platform {
class UIApplication;
class UIView;
}  // namespace platform

// Hiding and showing the contents of the system status bar, for a message
// shown over it. A status bar view of another kind is left alone and counts
// as visible. Main thread.
namespace kestrin {

// The status bar's view; null when the application has none.
std::shared_ptr<platform::UIView> topBar(platform::UIApplication& application);
// Gives every foreground view of the status bar that alpha.
void setTopBarAlpha(platform::UIApplication& application, double alpha);
void hideTopBar(platform::UIApplication& application);
void showTopBar(platform::UIApplication& application);
// Whether the status bar's contents show: every foreground view in place
// (identity transform) and not faded out.
bool isTopBarVisible(platform::UIApplication& application);

}  // namespace kestrin
