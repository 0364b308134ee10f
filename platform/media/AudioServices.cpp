/*
 * Records requests for system sounds in process-wide lists. Creating a sound maps a fresh
 * identifier to the file's stem; playing one appends the identifier and, if it is in that map, the
 * name as well. One mutex guards the map, the counter and both lists.
 */
#include "platform/media/AudioServices.h"

#include <map>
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

std::map<SystemSoundID, std::string>& createdSounds() {
    static std::map<SystemSoundID, std::string> names;
    return names;
}

SystemSoundID& nextSoundID() {
    static SystemSoundID next = 0x10000;
    return next;
}

}  // namespace

SystemSoundID AudioServicesCreateSystemSoundID(const std::filesystem::path& file) {
    std::lock_guard lock(soundsMutex());
    // The first sound gets 65536, the next 65537; disposing of one does not lower the counter.
    const auto sound = nextSoundID()++;
    createdSounds()[sound] = file.stem().string();
    return sound;
}

void AudioServicesDisposeSystemSoundID(SystemSoundID sound) {
    std::lock_guard lock(soundsMutex());
    createdSounds().erase(sound);
}

static std::vector<std::string>& playedNames() {
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string> AudioServicesRecorder::playedSoundNames() {
    std::lock_guard lock(soundsMutex());
    return playedNames();
}

void AudioServicesPlaySystemSound(SystemSoundID sound) {
    std::lock_guard lock(soundsMutex());
    // Bounded: a long session keeps only the latest requests.
    if (sounds().size() >= 1000) sounds().erase(sounds().begin(), sounds().begin() + 500);
    sounds().push_back(sound);
    auto created = createdSounds().find(sound);
    if (created == createdSounds().end()) return;
    if (playedNames().size() >= 1000) playedNames().erase(playedNames().begin(), playedNames().begin() + 500);
    // The name is copied into the list, so it stays there after the sound is disposed of.
    playedNames().push_back(created->second);
}

std::vector<SystemSoundID> AudioServicesRecorder::playedSounds() {
    std::lock_guard lock(soundsMutex());
    return sounds();
}

void AudioServicesRecorder::reset() {
    std::lock_guard lock(soundsMutex());
    // Only the two records are emptied; created sounds stay registered and the identifiers go on
    // from where they were.
    sounds().clear();
    playedNames().clear();
}

}  // namespace platform
