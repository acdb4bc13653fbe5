// A texture's PNG file as the pack's reader and `framelo check` take it: the
// chunks walked by their headers before any decoder sees them, then the
// header read (publish, resave) or every row decoded in the memory of one
// row (check). A file either passes or is refused with a message that names
// it; a decode that passes never follows a header that was refused, and a
// header that was refused never yields a decode that passes.

#include "formats/texturepack.h"
#include "fuzzsupport.h"

#include <QImageReader>

#include <cstring>
#include <optional>

namespace {

// The message of the refusal; none when the file passed.
template <class Read> std::optional<QString> refusal(Read read) {
    try {
        read();
        return std::nullopt;
    } catch (const FrameloError& e) {
        return e.text();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // PNG files only: Qt's readers of other formats take what their headers
    // claim up to the allocation limit (a GIF of 40 bytes fills a 511 MB
    // picture), which is another question than this target's.
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0)
        return 0;
    // The editor's limit, so that what the reader refuses is its own rule.
    QImageReader::setAllocationLimit(1024);
    const QString path =
        fuzz::writeScratch(QStringLiteral("pack.png"), fuzz::inputBytes(data, size));
    QSize header;
    const auto headerRefused = refusal([&] { header = readTextureHeader(path); });
    const auto decodeRefused = refusal([&] { verifyTexturePixels(path); });
    for (const auto& message : {headerRefused, decodeRefused})
        if (message)
            FUZZ_CHECK(message->contains(path),
                       "a refusal that does not name the file: " + *message);
    FUZZ_CHECK(!(headerRefused && !decodeRefused), "a decode passed after its header was refused");
    if (!headerRefused)
        FUZZ_CHECK(header.isValid() && !header.isEmpty(), "a header passed without a size");
    return 0;
}
