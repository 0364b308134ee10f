#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Bytes.h"
#include "platform/graphics/CGImage.h"
#include "tests/support/TestDevice.h"

namespace media::test {

inline constexpr platform::CGPixel kRed{255, 0, 0, 255};
inline constexpr platform::CGPixel kGreen{0, 255, 0, 255};
inline constexpr platform::CGPixel kBlue{0, 0, 255, 255};
inline constexpr platform::CGPixel kWhite{255, 255, 255, 255};
inline constexpr platform::CGPixel kBlack{0, 0, 0, 255};
inline constexpr platform::CGPixel kClear{0, 0, 0, 0};

// One PDF page: its size in points and the colour of its left and right halves.
struct PdfPage {
    double width = 200;
    double height = 100;
    platform::CGPixel left = kRed;
    platform::CGPixel right = kBlue;
};

// Writes a PDF of those pages with Cairo; false when Cairo fails.
bool writePdf(const std::filesystem::path& path, const std::vector<PdfPage>& pages);

// Writes an MPEG-4 video in an MP4 file: one frame per colour at `fps`
// frames per second, a key frame every `gop` frames, and, when given, the
// display matrix that FFmpeg makes of a `rotation` in degrees. Without
// `timedPackets` the packets carry no duration, so the file's length (and
// its edit list) ends where the last frame starts, as some writers do.
// `motionJpeg` encodes JPEG frames instead, which may be wider than MPEG-4's.
bool writeVideo(const std::filesystem::path& path, int width, int height, int fps,
                const std::vector<platform::CGPixel>& frames, int gop = 5,
                std::optional<double> rotation = std::nullopt, bool timedPackets = true, bool motionJpeg = false);

// True when the pixel is within `tolerance` of the colour on each component.
bool near(const platform::CGPixel& pixel, const platform::CGPixel& colour, int tolerance = 40);
::testing::AssertionResult pixelNear(const platform::CGPixel& pixel, const platform::CGPixel& colour,
                                     int tolerance = 40);

void writeBytes(const std::filesystem::path& path, const platform::Bytes& bytes);
platform::Bytes readBytes(const std::filesystem::path& path);
// Writes an owner-only shell script of `body`, to run as a helper program.
void writeScript(const std::filesystem::path& path, const std::string& body);

// The descriptors this process has open.
size_t openDescriptorCount();
// True when this process has no child process left, ended or not.
bool noChildLeft();

// A fresh device (a phone of scale 2) and a folder for the test's files.
class MediaTestCase : public kestrin::test::TestDevice {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path file(const std::string& name) const { return root() / name; }
    // Points the bundle at a resource folder of the test holding the given
    // grey masks ("images/<name>.png", dark inside a light frame of `border`
    // pixels); the real resources come back at the end of the test.
    void useTestMasks(const std::vector<std::string>& names, size_t width, size_t height, size_t border);
};

}  // namespace media::test
