// Packing and unpacking of bundle files, and their content hash.
#include "platform/backend/AssetBundleArchive.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <set>

namespace backend {
namespace {

// Half of a SHA-256 digest. Two digits per byte give the 32 that AssetBundleCache::IsValidHash
// demands, so the two must change together.
constexpr std::size_t HASH_BYTES = 16;

// Writes the lowest byte first: 258 in 4 bytes becomes 02 01 00 00. Bits above the given width are
// dropped.
template <class T> void PutNumber(std::string& out, T value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    }
}

// Reads what PutNumber wrote and moves `pos` past it; when too few bytes are left, `pos` stays
// put. The caller keeps `pos` within the size, or the subtraction would wrap around.
std::optional<std::uint64_t> TakeNumber(std::string_view bytes, std::size_t& pos, std::size_t width)
{
    if (bytes.size() - pos < width) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set
        // all the higher bits.
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    }
    pos += width;
    return value;
}

} // namespace

// An entry named "a" with the data "xy" takes 4 + 1 + 8 + 2 = 15 bytes after the 10 of MAGIC.
// Limits and repeated names are not checked here, only in Unpack.
std::string AssetBundleArchive::Pack(const std::vector<Entry>& entries)
{
    std::string out(MAGIC);
    for (const auto& [name, data] : entries) {
        PutNumber(out, name.size(), 4);
        out += name;
        PutNumber(out, data.size(), 8);
        out += data;
    }
    return out;
}

std::optional<std::vector<AssetBundleArchive::Entry>> AssetBundleArchive::Unpack(std::string_view bytes)
{
    if (bytes.substr(0, MAGIC.size()) != MAGIC) {
        return std::nullopt;
    }
    std::vector<Entry> entries;
    std::set<std::string, std::less<>> names;
    std::size_t pos = MAGIC.size();
    // Ends only when an entry finishes exactly at the last byte. MAGIC alone is therefore a valid
    // archive with no entries.
    while (pos < bytes.size()) {
        const auto nameSize = TakeNumber(bytes, pos, 4);
        // Sizes are compared with the bytes left, not added to `pos`, so a huge stored number
        // cannot overflow.
        if (!nameSize || *nameSize == 0 || *nameSize > MAX_NAME_BYTES || bytes.size() - pos < *nameSize
            || entries.size() == MAX_ENTRIES) {
            return std::nullopt;
        }
        std::string name(bytes.substr(pos, *nameSize));
        pos += *nameSize;
        const auto dataSize = TakeNumber(bytes, pos, 8);
        // The insert comes last and doubles as the test for a repeated name.
        if (!dataSize || bytes.size() - pos < *dataSize || !names.insert(name).second) {
            return std::nullopt;
        }
        entries.emplace_back(std::move(name), std::string(bytes.substr(pos, *dataSize)));
        pos += *dataSize;
    }
    return entries;
}

std::string AssetBundleArchive::ContentHash(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    static constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < HASH_BYTES; ++i) {
        // High half first: the byte 0xA3 gives "a3".
        hex.push_back(DIGITS[digest[i] >> 4]);
        hex.push_back(DIGITS[digest[i] & 0xF]);
    }
    return hex;
}

std::string AssetBundleArchive::ManifestText(const std::vector<Listing>& bundles)
{
    std::string text = "{\"" + std::string(MANIFEST_KEY) + "\":[";
    for (std::size_t i = 0; i < bundles.size(); ++i) {
        text += (i == 0 ? "" : ",") + std::string("{\"name\":\"") + bundles[i].first + "\",\"hash\":\""
            + bundles[i].second + "\"}";
    }
    return text + "]}";
}

} // namespace backend
