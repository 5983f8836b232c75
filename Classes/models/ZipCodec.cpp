#include "Classes/models/ZipCodec.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

#include "Classes/models/EncryptUtil.h"

namespace {

// Inflate room: at least 10 KB; reserved up front for tables compressed up to 16:1 (JSON tables
// typically come at 5-10:1) but never more than 64 MB ahead; filled in steps of 1 MB at most.
constexpr std::size_t kMinGrowth = 10240;
constexpr std::size_t kExpectedRatio = 16;
constexpr std::size_t kStep = std::size_t{1} << 20;
constexpr std::size_t kMaxReserve = std::size_t{64} << 20;

// Fresh memory is faulted in page by page; for a large output that costs as much as a third of
// the inflate. Where the system offers large pages, ask for them over the output's range.
void adviseLargePages(char* begin, std::size_t size) {
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    if (size < 2 * kLargePage) return;
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kLargePage - 1) & ~(kLargePage - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(kLargePage - 1);
#ifdef MADV_HUGEPAGE
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace

std::string ZipCodec::compress(const std::string& text) {
    const uLong length = static_cast<uLong>(std::strlen(text.c_str()));
    // One deflater per thread, reset between texts: setting one up costs a quarter of a megabyte
    // of fresh, zeroed memory, far more than deflating a request. A reset stream writes exactly
    // what zlib's one-shot compress writes (same level, window and memory settings).
    struct Deflater {
        z_stream zs{};
        bool ready = false;
        Deflater() { ready = deflateInit(&zs, Z_DEFAULT_COMPRESSION) == Z_OK; }
        ~Deflater() {
            if (ready) deflateEnd(&zs);
        }
    };
    thread_local Deflater deflater;
    if (!deflater.ready || deflateReset(&deflater.zs) != Z_OK) return {};
    z_stream& zs = deflater.zs;
    std::string out(deflateBound(&zs, length), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(length);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) return {};
    out.resize(out.size() - zs.avail_out);
    return out;
}

std::string ZipCodec::inflate(const char* data, std::size_t length, std::size_t limit, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    if (length > 0 && data == nullptr) return {};
    if (length > UINT_MAX) return {};
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(length);

    // Output goes straight into the result. Its capacity is reserved for a typical table's ratio,
    // and its size follows the output a step at a time, so only bytes about to be written are
    // touched. What does not fit goes into further blocks, each as large as everything produced so
    // far (the room doubles), and the result is assembled by one copy at the end instead of a copy
    // per growth step.
    std::string out;
    const std::size_t compressed = length;
    std::size_t reserve = std::max({kMinGrowth, compressed, std::min(compressed * kExpectedRatio, kMaxReserve)});
    // No room beyond the limit (and one byte to notice that it was passed).
    if (limit != kNoLimit) reserve = std::min(reserve, std::max<std::size_t>(limit + 1, 1));
    out.reserve(reserve);
    adviseLargePages(out.data(), out.capacity());
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
        std::size_t used;
    };
    std::vector<Block> overflow;
    std::size_t produced = 0;  // in `out` and the blocks together
    bool ok = false;
    for (;;) {
        char* next = nullptr;
        std::size_t room = 0;
        if (overflow.empty()) {
            if (produced == out.size()) {
                if (out.size() < out.capacity()) {
                    out.resize(std::min(out.capacity(), out.size() + kStep));
                } else {
                    const std::size_t size = std::max(kMinGrowth, produced);
                    overflow.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
                }
            }
            if (overflow.empty()) {
                next = out.data() + produced;
                room = out.size() - produced;
            }
        } else if (overflow.back().used == overflow.back().size) {
            const std::size_t size = std::max(kMinGrowth, produced);
            overflow.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
        }
        if (!overflow.empty()) {
            Block& b = overflow.back();
            next = b.bytes.get() + b.used;
            room = b.size - b.used;
        }
        room = std::min<std::size_t>(room, UINT_MAX);
        zs.next_out = reinterpret_cast<Bytef*>(next);
        zs.avail_out = static_cast<uInt>(room);
        const int rc = ::inflate(&zs, Z_NO_FLUSH);
        const std::size_t wrote = room - zs.avail_out;
        produced += wrote;
        if (!overflow.empty()) overflow.back().used += wrote;
        if (produced > limit) {
            if (tooLarge) *tooLarge = true;
            break;
        }
        if (rc == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // dictionary request, data or memory error
        // Room left over with all input consumed: the stream was cut off and can never end.
        if (zs.avail_out > 0 && zs.avail_in == 0) break;
    }
    inflateEnd(&zs);
    if (!ok) return {};
    if (overflow.empty()) {
        out.resize(produced);
        // Poorly compressed content leaves most of the reservation unused; do not hand it on.
        if (out.capacity() / 2 > produced) out.shrink_to_fit();
        return out;
    }
    std::string whole;
    whole.reserve(produced);
    whole.append(out);
    for (const Block& b : overflow) whole.append(b.bytes.get(), b.used);
    return whole;
}

std::string ZipCodec::encode(const std::string& text) {
    const std::string zipped = compress(text);
    return base32_encode(reinterpret_cast<const unsigned char*>(zipped.data()), zipped.size(), kBase32ModeRfc);
}

std::string ZipCodec::decode(const std::string& text, std::size_t limit, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    const std::string zipped = base32_decode(text.data(), text.size(), kBase32ModeRfc);
    return inflate(zipped.data(), zipped.size(), limit, tooLarge);
}
