#pragma once

namespace kestrin {

// Registers the Settings tab's storyboard ("SettingsStoryboard": the root
// list, in a split view on a tablet) and the scenes its rows open: the tint
// themes, the decoy settings and the activity tracker pairing.
class SettingsStoryboards {
public:
    static constexpr const char* kSettingsStoryboard = "SettingsStoryboard";
    static constexpr const char* kSettingsScene = "SettingContainerController";
    static constexpr const char* kTabletSettingsScene = "settingiPad";

    static void registerStoryboards();
};

}  // namespace kestrin
