/*
 * Lists presentation and transition styles as plain values; presentation runs from FullScreen at 0
 * to Popover at 7, with None at -1.
 */
#pragma once

namespace platform {

enum class UIModalPresentationStyle {
    FullScreen = 0, PageSheet, FormSheet, CurrentContext, Custom, OverFullScreen, OverCurrentContext, Popover,
    None = -1
};

enum class UIModalTransitionStyle { CoverVertical = 0, FlipHorizontal, CrossDissolve, PartialCurl };

}  // namespace platform
