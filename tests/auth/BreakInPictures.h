#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/media/AVCaptureDevice.h"

namespace kestrin::test {

// A JPEG picture of one colour, as a camera would take.
inline platform::Bytes coloredJPEG(const platform::UIColor& color, double width = 64, double height = 48) {
    auto context = platform::CGContext::createImageContext({width, height}, true, 1.0);
    context->setFillColor(color);
    context->fillRect(platform::CGRectMake(0, 0, width, height));
    return platform::ImageEncoder::jpeg(*context->makeImage(), 0.9).value_or(platform::Bytes{});
}

// Puts a picture into the front camera's folder (made when missing).
inline std::filesystem::path putFrontCameraPicture(const std::string& name, const platform::Bytes& data) {
    const auto folder = platform::AVCaptureDevice::folderForPosition(platform::AVCaptureDevicePosition::Front);
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    platform::NSFileManager::writeAtomically(path, data);
    return path;
}

}  // namespace kestrin::test
