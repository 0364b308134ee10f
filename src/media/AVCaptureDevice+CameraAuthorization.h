#pragma once

#include <functional>

namespace kestrin::CameraAuthorization {

// Whether the app may use the camera, asking the user when nobody asked yet.
// Already allowed: the completion runs with YES at once, on the calling
// thread, before this returns. Otherwise the platform is asked (the prompt
// when not determined, the stored answer else) and the completion runs with
// its answer on the main queue, one hop later.
void manageCameraAuthorizationStatus(const std::function<void(bool granted)>& completion);

}  // namespace kestrin::CameraAuthorization
