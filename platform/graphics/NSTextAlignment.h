/*
 * Names the text alignments and line-break modes that TextLayout turns into Pango settings.
 */
#pragma once

namespace platform {

enum class NSTextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class NSLineBreakMode { ByWordWrapping = 0, ByCharWrapping, ByClipping, ByTruncatingHead, ByTruncatingTail,
                             ByTruncatingMiddle };

}  // namespace platform
