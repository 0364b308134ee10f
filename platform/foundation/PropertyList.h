#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

// Property lists in the XML and binary forms, written and read through libplist
// so that files are byte-compatible with the phone platform's.
class PropertyList {
public:
    enum class Format { XML, Binary };
    // The code (NSCocoaErrorDomain) of bytes that are no property list.
    static constexpr long kReadCorruptError = 3840;

    // What a reader of outside values accepts beyond well-formed bytes.
    struct ReadLimits {
        // Containers nested deeper than this are refused.
        int maxDepth = 512;
        // Refuses the types that are no plain value (identifiers of objects,
        // nulls and anything else the library knows) instead of skipping them.
        bool plainTypesOnly = false;
    };

    // Parses XML or binary property-list bytes; nullopt and an error for
    // anything else. Never crashes on bad input.
    static std::optional<Value> read(const Bytes& bytes, Error* error = nullptr);
    static std::optional<Value> read(const Bytes& bytes, const ReadLimits& limits, Error* error = nullptr);
    // The same through the library's own reader alone, the reference the
    // reader of the app's own XML documents is checked against.
    static std::optional<Value> readWithLibrary(const Bytes& bytes, const ReadLimits& limits,
                                                Error* error = nullptr);
    static std::optional<Value> readFile(const std::filesystem::path& path, Error* error = nullptr);
    // Serialises a value; a null value inside a collection is skipped (property
    // lists have no null), a null root gives an empty dictionary.
    // The XML form is written without the library's node tree (see
    // XMLPropertyListWriter), to the same bytes.
    static Bytes write(const Value& value, Format format);
    // The same through the library's own serialisation, the reference the
    // XML writer is checked against.
    static Bytes writeWithLibrary(const Value& value, Format format);
    // Writes atomically (temporary file, fsync, rename).
    static bool writeFile(const Value& value, const std::filesystem::path& path, Format format,
                          Error* error = nullptr);
};

}  // namespace platform
