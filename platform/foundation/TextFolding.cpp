#include "platform/foundation/TextFolding.h"

#include <string.h>
#include <unicode/utf16.h>

#include <cstdint>

#include "platform/foundation/UnicodeLibrary.h"
#include "platform/foundation/UnicodeText.h"

namespace platform {

namespace {

// UTF-16 work buffers, wiped whenever their contents go.
class Buffer {
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { wipe(); }

    std::u16string units;

    void wipe() { ::explicit_bzero(units.data(), units.size() * sizeof(char16_t)); }
    void clear() {
        wipe();
        units.clear();
    }
};

// Runs one of the library's string operations from `in` into `out`, growing
// `out` once when the first size is too small. False on the library's failure.
template <typename Operation>
bool transform(const Buffer& in, Buffer& out, Operation operation) {
    out.clear();
    size_t capacity = in.units.size() * 2 + 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.units.assign(capacity, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = operation(reinterpret_cast<const UChar*>(in.units.data()),
                                         static_cast<int32_t>(in.units.size()),
                                         reinterpret_cast<UChar*>(out.units.data()),
                                         static_cast<int32_t>(out.units.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.clear();
            capacity = static_cast<size_t>(length);
            continue;
        }
        if (U_FAILURE(status)) {
            out.clear();
            return false;
        }
        out.units.resize(static_cast<size_t>(length));
        return true;
    }
    return false;
}

bool normalize(const UnicodeLibrary& icu, const UNormalizer2* normalizer, const Buffer& in, Buffer& out) {
    if (!normalizer) return false;
    return transform(in, out, [&icu, normalizer](const UChar* src, int32_t length, UChar* dest, int32_t capacity,
                                                 UErrorCode* status) {
        return icu.unorm2_normalize(normalizer, src, length, dest, capacity, status);
    });
}

const UNormalizer2* instance(const UNormalizer2* (*get)(UErrorCode*)) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = get(&status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

// Writes `out` from `in` code point by code point: `replace` appends what
// stands for a code point and answers true, or answers false to keep it.
template <typename Replace>
void mapCodePoints(const Buffer& in, Buffer& out, Replace replace) {
    out.clear();
    out.units.reserve(in.units.size());
    const auto* units = reinterpret_cast<const UChar*>(in.units.data());
    const auto length = static_cast<int32_t>(in.units.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (!replace(c, out.units))
            out.units.append(in.units, static_cast<size_t>(start), static_cast<size_t>(i - start));
    }
}

// Wide and narrow forms replaced by their compatibility decomposition.
bool foldWidth(const UnicodeLibrary& icu, const Buffer& in, Buffer& out) {
    const UNormalizer2* nfkd = instance(icu.unorm2_getNFKDInstance);
    if (!nfkd) return false;
    mapCodePoints(in, out, [&icu, nfkd](UChar32 c, std::u16string& units) {
        const auto type = icu.u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        if (type != U_DT_WIDE && type != U_DT_NARROW) return false;
        UChar decomposition[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t size = icu.unorm2_getDecomposition(nfkd, c, decomposition, 8, &status);
        if (size <= 0 || U_FAILURE(status)) return false;
        units.append(reinterpret_cast<const char16_t*>(decomposition), static_cast<size_t>(size));
        return true;
    });
    return true;
}

bool foldCase(const UnicodeLibrary& icu, const Buffer& in, Buffer& out) {
    return transform(in, out, [&icu](const UChar* src, int32_t length, UChar* dest, int32_t capacity,
                                     UErrorCode* status) {
        return icu.u_strFoldCase(dest, capacity, src, length, U_FOLD_CASE_DEFAULT, status);
    });
}

void dropNonSpacingMarks(const UnicodeLibrary& icu, const Buffer& in, Buffer& out) {
    mapCodePoints(in, out, [&icu](UChar32 c, std::u16string&) { return icu.u_charType(c) == U_NON_SPACING_MARK; });
}

// Folds one well-formed UTF-8 run and appends it. Should the library fail
// (or be missing), the run is appended unfolded, which can only make fewer
// texts match.
void appendFoldedRun(std::string_view run, unsigned folds, std::string& out) {
    const UnicodeLibrary* library = UnicodeLibrary::shared();
    if (!library) {
        out.append(run);
        return;
    }
    const UnicodeLibrary& icu = *library;
    const UNormalizer2* nfd = instance(icu.unorm2_getNFDInstance);
    Buffer current, next;
    // Read straight into the buffer: no copy of the text is left behind.
    current.units.reserve(run.size());
    for (size_t i = 0; i < run.size();) {
        char32_t c = 0;
        const size_t length = unicode::sequenceLength(run, i, &c);  // the run is well formed
        i += length ? length : 1;
        if (c >= 0x10000) {
            current.units += static_cast<char16_t>(U16_LEAD(c));
            current.units += static_cast<char16_t>(U16_TRAIL(c));
        } else {
            current.units += static_cast<char16_t>(c);
        }
    }
    // Each step writes `next` from `current`; a step that succeeds makes its
    // result the current text.
    auto step = [&](bool ok) {
        if (ok) std::swap(current.units, next.units);
        return ok;
    };
    bool ok = step(normalize(icu, nfd, current, next));
    if (ok && (folds & TextFolding::Width)) ok = step(foldWidth(icu, current, next));
    // Case folding can undo the decomposed form (U+0345 becomes the letter ι).
    if (ok && (folds & TextFolding::Case))
        ok = step(foldCase(icu, current, next)) && step(normalize(icu, nfd, current, next));
    if (ok && (folds & TextFolding::Diacritics)) {
        dropNonSpacingMarks(icu, current, next);
        step(true);
    }
    if (ok) ok = step(normalize(icu, instance(icu.unorm2_getNFCInstance), current, next));
    if (!ok) {
        out.append(run);
        return;
    }
    const auto* units = reinterpret_cast<const UChar*>(current.units.data());
    const auto length = static_cast<int32_t>(current.units.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(units, i, length, c);
        unicode::appendUTF8(out, static_cast<char32_t>(c));
    }
}

void appendFoldedText(std::string_view text, unsigned folds, std::string& out) {
    size_t runStart = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = unicode::sequenceLength(text, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // A malformed byte is kept as it is, between the runs around it.
        if (i > runStart) appendFoldedRun(text.substr(runStart, i - runStart), folds, out);
        out.push_back(text[i]);
        runStart = ++i;
    }
    if (runStart < text.size()) appendFoldedRun(text.substr(runStart), folds, out);
}

}  // namespace

std::string TextFolding::fold(std::string_view text, unsigned folds) {
    std::string out;
    appendFolded(text, folds, out);
    return out;
}

size_t TextFolding::appendFolded(std::string_view text, unsigned folds, std::string& out) {
    const size_t start = out.size();
    if (folds == 0) {
        out.append(text);
        return text.size();
    }
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Not plain ASCII: folded whole, by the general rule (marks attach
            // to the letters before them).
            ::explicit_bzero(out.data() + start, out.size() - start);
            out.resize(start);
            appendFoldedText(text, folds, out);
            return out.size() - start;
        }
        out.push_back((folds & Case) && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return text.size();
}

}  // namespace platform
