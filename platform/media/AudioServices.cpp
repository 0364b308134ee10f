#include "platform/media/AudioServices.h"

#include <mutex>

namespace platform {
namespace {

std::mutex& soundsMutex() {
    static std::mutex m;
    return m;
}

std::vector<SystemSoundID>& sounds() {
    static std::vector<SystemSoundID> played;
    return played;
}

}  // namespace

void AudioServicesPlaySystemSound(SystemSoundID sound) {
    std::lock_guard lock(soundsMutex());
    // Bounded: a long session keeps only the latest requests.
    if (sounds().size() >= 1000) sounds().erase(sounds().begin(), sounds().begin() + 500);
    sounds().push_back(sound);
}

std::vector<SystemSoundID> AudioServicesRecorder::playedSounds() {
    std::lock_guard lock(soundsMutex());
    return sounds();
}

void AudioServicesRecorder::reset() {
    std::lock_guard lock(soundsMutex());
    sounds().clear();
}

}  // namespace platform
