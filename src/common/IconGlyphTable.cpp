/*
 * Maps icon names to characters of the icon font through one table fixed at compile time. A text
 * lookup first finds the code point and then encodes it as UTF-8, so both kinds of lookup agree on
 * which names exist. Nothing is built at run time and nothing changes afterwards, which is why no
 * lock or set-up call is needed. The codes lie in Unicode's private use area and have no meaning
 * outside this font: text that carries them must be drawn with it. The array takes its length from
 * the list, so a new entry needs no count adjusted here.
 */
#include "common/IconGlyphTable.h"

#include <array>

#include "platform/foundation/UnicodeText.h"

namespace kestrin::IconGlyphTable {

namespace {

// Code points are fixed by the font file: a name keeps its code for as long as
// stored labels and texts may carry the character.
constexpr std::array kEntries = std::to_array<Entry>({
    {"icon-KestrinMac", 0xE000}, {"icon-Kestrin", 0xE001}, {"icon-apple", 0xE003}, {"icon-android", 0xE004},
    {"icon-finder", 0xE005}, {"icon-windows8", 0xE006}, {"icon-tux", 0xE002}, {"icon-windows", 0xE007},
    {"icon-glass", 0xF000}, {"icon-music", 0xF001}, {"icon-search", 0xF002}, {"icon-envelope", 0xF003},
    {"icon-heart", 0xF004}, {"icon-star", 0xF005}, {"icon-star-empty", 0xF006}, {"icon-user", 0xF007},
    {"icon-film", 0xF008}, {"icon-th-large", 0xF009}, {"icon-th", 0xF00A}, {"icon-th-list", 0xF00B},
    {"icon-ok", 0xF00C}, {"icon-remove", 0xF00D}, {"icon-zoom-in", 0xF00E}, {"icon-zoom-out", 0xF010},
    {"icon-off", 0xF011}, {"icon-signal", 0xF012}, {"icon-cog", 0xF013}, {"icon-trash", 0xF014},
    {"icon-home", 0xF015}, {"icon-file", 0xF016}, {"icon-time", 0xF017}, {"icon-road", 0xF018},
    {"icon-download-alt", 0xF019}, {"icon-download", 0xF01A}, {"icon-upload", 0xF01B}, {"icon-inbox", 0xF01C},
    {"icon-play-circle", 0xF01D}, {"icon-repeat", 0xF01E}, {"icon-refresh", 0xF021}, {"icon-list-alt", 0xF022},
    {"icon-lock", 0xF023}, {"icon-flag", 0xF024}, {"icon-headphones", 0xF025}, {"icon-volume-off", 0xF026},
    {"icon-volume-down", 0xF027}, {"icon-volume-up", 0xF028}, {"icon-qrcode", 0xF029}, {"icon-barcode", 0xF02A},
    {"icon-tag", 0xF02B}, {"icon-tags", 0xF02C}, {"icon-book", 0xF02D}, {"icon-bookmark", 0xF02E},
    {"icon-print", 0xF02F}, {"icon-camera", 0xF030}, {"icon-font", 0xF031}, {"icon-bold", 0xF032},
    {"icon-italic", 0xF033}, {"icon-text-height", 0xF034}, {"icon-text-width", 0xF035}, {"icon-align-left", 0xF036},
    {"icon-align-center", 0xF037}, {"icon-align-right", 0xF038}, {"icon-align-justify", 0xF039},
    {"icon-list", 0xF03A}, {"icon-indent-left", 0xF03B}, {"icon-indent-right", 0xF03C},
    {"icon-facetime-video", 0xF03D}, {"icon-picture", 0xF03E}, {"icon-pencil", 0xF040}, {"icon-map-marker", 0xF041},
    {"icon-adjust", 0xF042}, {"icon-tint", 0xF043}, {"icon-edit", 0xF044}, {"icon-share", 0xF045},
    {"icon-check", 0xF046}, {"icon-move", 0xF047}, {"icon-step-backward", 0xF048}, {"icon-fast-backward", 0xF049},
    {"icon-backward", 0xF04A}, {"icon-play", 0xF04B}, {"icon-pause", 0xF04C}, {"icon-stop", 0xF04D},
    {"icon-forward", 0xF04E}, {"icon-fast-forward", 0xF050}, {"icon-step-forward", 0xF051}, {"icon-eject", 0xF052},
    {"icon-chevron-left", 0xF053}, {"icon-chevron-right", 0xF054}, {"icon-plus-sign", 0xF055},
    {"icon-minus-sign", 0xF056}, {"icon-remove-sign", 0xF057}, {"icon-ok-sign", 0xF058},
    {"icon-question-sign", 0xF059}, {"icon-info-sign", 0xF05A}, {"icon-screenshot", 0xF05B},
    {"icon-remove-circle", 0xF05C}, {"icon-ok-circle", 0xF05D}, {"icon-ban-circle", 0xF05E},
    {"icon-arrow-left", 0xF060}, {"icon-arrow-right", 0xF061}, {"icon-arrow-up", 0xF062}, {"icon-arrow-down", 0xF063},
    {"icon-share-alt", 0xF064}, {"icon-resize-full", 0xF065}, {"icon-resize-small", 0xF066}, {"icon-plus", 0xF067},
    {"icon-minus", 0xF068}, {"icon-asterisk", 0xF069}, {"icon-exclamation-sign", 0xF06A}, {"icon-gift", 0xF06B},
    {"icon-leaf", 0xF06C}, {"icon-fire", 0xF06D}, {"icon-eye-open", 0xF06E}, {"icon-eye-close", 0xF070},
    {"icon-warning-sign", 0xF071}, {"icon-plane", 0xF072}, {"icon-calendar", 0xF073}, {"icon-random", 0xF074},
    {"icon-comment", 0xF075}, {"icon-magnet", 0xF076}, {"icon-chevron-up", 0xF077}, {"icon-chevron-down", 0xF078},
    {"icon-retweet", 0xF079}, {"icon-shopping-cart", 0xF07A}, {"icon-folder-close", 0xF07B},
    {"icon-folder-open", 0xF07C}, {"icon-resize-vertical", 0xF07D}, {"icon-resize-horizontal", 0xF07E},
    {"icon-bar-chart", 0xF080}, {"icon-twitter-sign", 0xF081}, {"icon-facebook-sign", 0xF082},
    {"icon-camera-retro", 0xF083}, {"icon-key", 0xF084}, {"icon-cogs", 0xF085}, {"icon-comments", 0xF086},
    {"icon-thumbs-up", 0xF087}, {"icon-thumbs-down", 0xF088}, {"icon-star-half", 0xF089},
    {"icon-heart-empty", 0xF08A}, {"icon-signout", 0xF08B}, {"icon-linkedin-sign", 0xF08C}, {"icon-pushpin", 0xF08D},
    {"icon-external-link", 0xF08E}, {"icon-signin", 0xF090}, {"icon-trophy", 0xF091}, {"icon-github-sign", 0xF092},
    {"icon-upload-alt", 0xF093}, {"icon-lemon", 0xF094}, {"icon-phone", 0xF095}, {"icon-check-empty", 0xF096},
    {"icon-bookmark-empty", 0xF097}, {"icon-phone-sign", 0xF098}, {"icon-twitter", 0xF099}, {"icon-facebook", 0xF09A},
    {"icon-github", 0xF09B}, {"icon-unlock", 0xF09C}, {"icon-credit", 0xF09D}, {"icon-rss", 0xF09E},
    {"icon-hdd", 0xF0A0}, {"icon-bullhorn", 0xF0A1}, {"icon-bell", 0xF0A2}, {"icon-certificate", 0xF0A3},
    {"icon-hand-right", 0xF0A4}, {"icon-hand-left", 0xF0A5}, {"icon-hand-up", 0xF0A6}, {"icon-hand-down", 0xF0A7},
    {"icon-circle-arrow-left", 0xF0A8}, {"icon-circle-arrow-right", 0xF0A9}, {"icon-circle-arrow-up", 0xF0AA},
    {"icon-circle-arrow-down", 0xF0AB}, {"icon-globe", 0xF0AC}, {"icon-wrench", 0xF0AD}, {"icon-tasks", 0xF0AE},
    {"icon-filter", 0xF0B0}, {"icon-briefcase", 0xF0B1}, {"icon-fullscreen", 0xF0B2}, {"icon-group", 0xF0C0},
    {"icon-link", 0xF0C1}, {"icon-cloud", 0xF0C2}, {"icon-beaker", 0xF0C3}, {"icon-cut", 0xF0C4},
    {"icon-copy", 0xF0C5}, {"icon-paper-clip", 0xF0C6}, {"icon-save", 0xF0C7}, {"icon-sign-blank", 0xF0C8},
    {"icon-reorder", 0xF0C9}, {"icon-list-ul", 0xF0CA}, {"icon-list-ol", 0xF0CB}, {"icon-strikethrough", 0xF0CC},
    {"icon-underline", 0xF0CD}, {"icon-table", 0xF0CE}, {"icon-magic", 0xF0D0}, {"icon-truck", 0xF0D1},
    {"icon-pinterest", 0xF0D2}, {"icon-pinterest-sign", 0xF0D3}, {"icon-google-plus-sign", 0xF0D4},
    {"icon-google-plus", 0xF0D5}, {"icon-money", 0xF0D6}, {"icon-caret-down", 0xF0D7}, {"icon-caret-up", 0xF0D8},
    {"icon-caret-left", 0xF0D9}, {"icon-caret-right", 0xF0DA}, {"icon-columns", 0xF0DB}, {"icon-sort", 0xF0DC},
    {"icon-sort-down", 0xF0DD}, {"icon-sort-up", 0xF0DE}, {"icon-envelope-alt", 0xF0E0}, {"icon-linkedin", 0xF0E1},
    {"icon-undo", 0xF0E2}, {"icon-legal", 0xF0E3}, {"icon-dashboard", 0xF0E4}, {"icon-comment-alt", 0xF0E5},
    {"icon-comments-alt", 0xF0E6}, {"icon-bolt", 0xF0E7}, {"icon-sitemap", 0xF0E8}, {"icon-umbrella", 0xF0E9},
    {"icon-paste", 0xF0EA}, {"icon-lightbulb", 0xF0EB}, {"icon-exchange", 0xF0EC}, {"icon-cloud-download", 0xF0ED},
    {"icon-cloud-upload", 0xF0EE}, {"icon-user-md", 0xF0F0}, {"icon-stethoscope", 0xF0F1}, {"icon-suitcase", 0xF0F2},
    {"icon-bell-alt", 0xF0F3}, {"icon-coffee", 0xF0F4}, {"icon-food", 0xF0F5}, {"icon-file-alt", 0xF0F6},
    {"icon-building", 0xF0F7}, {"icon-hospital", 0xF0F8}, {"icon-ambulance", 0xF0F9}, {"icon-medkit", 0xF0FA},
    {"icon-fighter-jet", 0xF0FB}, {"icon-beer", 0xF0FC}, {"icon-h-sign", 0xF0FD}, {"icon-plus-sign-2", 0xF0FE},
    {"icon-double-angle-left", 0xF100}, {"icon-double-angle-right", 0xF101}, {"icon-double-angle-up", 0xF102},
    {"icon-double-angle-down", 0xF103}, {"icon-angle-left", 0xF104}, {"icon-angle-right", 0xF105},
    {"icon-angle-up", 0xF106}, {"icon-angle-down", 0xF107}, {"icon-desktop", 0xF108}, {"icon-laptop", 0xF109},
    {"icon-tablet", 0xF10A}, {"icon-mobile", 0xF10B}, {"icon-circle-blank", 0xF10C}, {"icon-quote-left", 0xF10D},
    {"icon-quote-right", 0xF10E}, {"icon-spinner", 0xF110}, {"icon-circle", 0xF111}, {"icon-reply", 0xF112},
    {"icon-github-alt", 0xF113}, {"icon-folder-close-alt", 0xF114}, {"icon-folder-open-alt", 0xF115},
});

}  // namespace

// The span points at the table itself, without a copy. Both the array and the string literals
// behind the names have static storage, so callers may keep the span or a name from it for the
// life of the process. Positions follow the order of the list, so inserting an entry in the middle
// shifts the index of those after it; the code point is the stable value to store, not the index.
std::span<const Entry> entries() { return kEntries; }

// Walks the list from the start, so a miss costs a comparison with each entry. A binary search
// would not work on the list as it stands: names are not alphabetical, and codes are not strictly
// rising either, since "icon-tux" (U+E002) stands between U+E006 and U+E007. Nor can a code be
// worked out from a position, because the codes have gaps, for example from U+F00E to U+F010.
char32_t codePointForIconName(std::string_view name) {
    for (const auto& entry : kEntries) {
        // The whole name must match, case included. "icon-star" therefore does not stop at
        // "icon-star-empty", and "icon-kestrin" finds nothing although "icon-Kestrin" is listed.
        // Should a name ever be entered twice, the earlier entry would win and the later one could
        // not be reached by name.
        if (entry.name == name) return entry.codePoint;
    }
    // Zero can stand for "not found" because no entry uses it as a code. Keep it that way: an
    // entry with code 0 would look the same as an unknown name here and in glyphForIconName. An
    // empty name also ends here, as no entry has one.
    return 0;
}

// The result is one character but not one byte: codes from U+E000 to U+F115 take three bytes in
// UTF-8. "icon-search" has U+F002, which gives the bytes EF 80 82, so size() is 3. Code that cuts
// or counts such a text by bytes must not split the sequence.
std::string glyphForIconName(std::string_view name) {
    const char32_t code = codePointForIconName(name);
    std::string text;
    // An unknown name must skip the encoding, since 0 is itself a valid code point (U+0000) and
    // not a mark for "nothing". Leaving the text untouched lets callers recognise a missing icon
    // with empty().
    if (code != 0) platform::unicode::appendUTF8(text, code);
    return text;
}

}  // namespace kestrin::IconGlyphTable
