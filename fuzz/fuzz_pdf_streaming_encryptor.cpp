// The PDF drawn for an export, copied encrypted object by object: any bytes
// are either copied or refused (unsupported, failed). Never a crash; a copy
// answered as written is never empty.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FuzzInput.h"
#include "ui/cards/PDFStreamingEncryptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto input = kestrin::fuzz::scratchFolder() / "clear.pdf";
    if (!kestrin::fuzz::writeInput(input, data, size)) return 0;
    std::FILE* output = std::tmpfile();
    if (!output) return 0;
    std::string reason;
    const auto outcome = kestrin::PDFStreamingEncryptor::encrypt(input, output, "user", "owner", &reason);
    const long written = std::ftell(output);
    std::fclose(output);
    std::error_code ec;
    std::filesystem::remove(input, ec);
    if (outcome == kestrin::PDFStreamingEncryptor::Outcome::Written && written <= 0) std::abort();
    return 0;
}
