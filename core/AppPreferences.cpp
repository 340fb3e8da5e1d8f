// Key derivation and the cipher through OpenSSL; the store operations on the
// engine's player preferences.
#include "core/AppPreferences.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/ExtensionMethods.h"
#include "core/Logger.h"
#include "platform/engine/PlayerPreferences.h"
#include "platform/engine/Utf8.h"

namespace {

// Keeps preferences in the engine's store with both entry name and value encrypted. A setter turns
// its value into text, and Encrypt pads it, runs AES-256 in CBC mode and writes Base64. A getter
// encrypts the name to find the entry, reverses those steps through TryDecrypt and parses the
// text, returning the caller's default if the entry is absent or unreadable. All calls share one
// set of derived keys behind a mutex: Configure sets it, or the first use derives it from default
// Settings. Configure therefore belongs before the first access, since entries written under
// different keys are not found afterwards.
constexpr int KEY_ITERATIONS = 1000;
// AES-256 fixes the key at 32 bytes, and CBC needs an IV of one 16-byte block.
constexpr std::size_t KEY_SIZE = 32;
constexpr std::size_t BLOCK_SIZE = 16;

using Bytes = std::vector<unsigned char>;

// ASCII encoding as the store has always used it: every non-ASCII character
// becomes one '?'.
std::string ToAscii(std::string_view text)
{
    std::string ascii;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ascii += static_cast<char>(byte);
            ++i;
            continue;
        }
        // The index moves past the whole UTF-8 character, so a two-byte letter gives one '?' and
        // not two.
        ascii += '?';
        i += engine::Utf8::CharacterLength(text, i);
    }
    return ascii;
}

struct CipherKeys {
    std::array<unsigned char, KEY_SIZE> key{};
    std::array<unsigned char, BLOCK_SIZE> iv{};
};

CipherKeys DeriveKeys(const AppPreferences::Settings& settings)
{
    const std::string iv = ToAscii(settings.VIKey);
    // The length is checked after the conversion, so it counts characters rather than UTF-8 bytes.
    // The copy into the fixed IV array below relies on it.
    if (iv.size() != BLOCK_SIZE) {
        throw std::invalid_argument("AppPreferences: the IV setting must be 16 ASCII characters");
    }
    CipherKeys keys;
    const std::string salt = ToAscii(settings.SaltKey);
    // Iteration count, hash, salt and password all shape the key. Changing one of them makes
    // entries already stored impossible to find or read.
    if (PKCS5_PBKDF2_HMAC(settings.PasswordHash.data(), static_cast<int>(settings.PasswordHash.size()),
            reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
            KEY_ITERATIONS, EVP_sha1(), static_cast<int>(KEY_SIZE), keys.key.data())
        != 1) {
        throw std::runtime_error("AppPreferences: key derivation failed");
    }
    std::copy(iv.begin(), iv.end(), keys.iv.begin());
    return keys;
}

struct KeyState {
    std::mutex mutex;
    // Empty until Configure or the first cipher call fills it.
    std::optional<CipherKeys> keys;
};

KeyState& State()
{
    // A local static is built on first use, and C++ makes that thread-safe, so static initialisers
    // elsewhere may already call in.
    static KeyState state;
    return state;
}

CipherKeys CurrentKeys()
{
    auto& state = State();
    const std::lock_guard lock(state.mutex);
    // Deriving under the lock lets concurrent first callers share one derivation. If it throws,
    // the keys stay empty and the next call tries again.
    if (!state.keys) {
        state.keys = DeriveKeys(AppPreferences::Settings{});
    }
    // Returning a copy lets the cipher run without the lock and keeps its keys steady if Configure
    // is called meanwhile.
    return *state.keys;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One CBC pass over whole blocks, without padding of its own.
Bytes RunCipher(const Bytes& input, bool encrypt)
{
    const CipherKeys keys = CurrentKeys();
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // With padding switched off, the input must be whole blocks, or the final step fails and this
    // function throws. Encrypt pads for that, and TryDecrypt checks the length first.
    if (!context
        || EVP_CipherInit_ex(
               context.get(), EVP_aes_256_cbc(), nullptr, keys.key.data(), keys.iv.data(), encrypt ? 1 : 0)
            != 1
        || EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        throw std::runtime_error("AppPreferences: cipher set-up failed");
    }
    // One spare block leaves OpenSSL room to write; the buffer is cut to the bytes really produced
    // afterwards.
    Bytes output(input.size() + BLOCK_SIZE);
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
        throw std::runtime_error("AppPreferences: cipher failed");
    }
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

constexpr std::string_view BASE64_ALPHABET
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const Bytes& bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    // Three bytes make four characters, and a short last group of `count` bytes fills count + 1 of
    // them. The single byte "M" gives T and Q and then two '=', so "TQ==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (count > 1) {
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        }
        if (count > 2) {
            group |= bytes[i + 2];
        }
        for (std::size_t k = 0; k < 4; ++k) {
            text += k <= count ? BASE64_ALPHABET[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return text;
}

// Strict standard Base64 with "=" padding; none for anything else.
std::optional<Bytes> FromBase64(std::string_view text)
{
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        std::size_t padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' is accepted only as the third or fourth character of the last group. The shift
            // keeps the earlier bits in place, so the bytes are cut from the same positions as in
            // a full group.
            if (c == '=' && last && k >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            const auto index = BASE64_ALPHABET.find(c);
            // A character after '=' is refused too: "TQ=A" gives none, as does "T=Q=", whose '='
            // comes too early.
            if (index == std::string_view::npos || padding > 0) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(index);
        }
        bytes.push_back(static_cast<unsigned char>(group >> 16));
        // Each '=' stands for one byte less: "TQ==" yields one byte, a group with a single '='
        // yields two.
        if (padding < 2) {
            bytes.push_back(static_cast<unsigned char>(group >> 8));
        }
        if (padding < 1) {
            bytes.push_back(static_cast<unsigned char>(group));
        }
    }
    return bytes;
}

} // namespace

void AppPreferences::Configure(const Settings& settings)
{
    // Deriving before taking the lock means that invalid settings throw while the previous keys
    // remain in use.
    CipherKeys keys = DeriveKeys(settings);
    auto& state = State();
    const std::lock_guard lock(state.mutex);
    state.keys = keys;
}

std::string AppPreferences::Encrypt(std::string_view plainText)
{
    // Rounding up to whole blocks turns 5 bytes into 16 and 17 into 32, while 16 stay 16 and an
    // empty text stays empty.
    Bytes input(plainText.begin(), plainText.end());
    // Zero padding: a length that is already whole blocks gets no extra block.
    input.resize((input.size() + BLOCK_SIZE - 1) / BLOCK_SIZE * BLOCK_SIZE, 0);
    return ToBase64(RunCipher(input, true));
}

std::optional<std::string> AppPreferences::TryDecrypt(std::string_view encryptedText)
{
    const auto cipherText = FromBase64(encryptedText);
    // Partial blocks would make RunCipher throw, so they are reported as unreadable here instead.
    if (!cipherText || cipherText->size() % BLOCK_SIZE != 0) {
        return std::nullopt;
    }
    const Bytes plain = RunCipher(*cipherText, false);
    std::string text(plain.begin(), plain.end());
    // The padding's length is not stored, so every trailing zero byte is removed, including any
    // that belonged to the original text.
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    // Text decrypted with the wrong keys is rarely valid UTF-8, so such an entry is normally
    // turned down here.
    if (!engine::Utf8::IsValid(text)) {
        return std::nullopt;
    }
    return text;
}

std::string AppPreferences::Decrypt(std::string_view encryptedText)
{
    auto text = TryDecrypt(encryptedText);
    if (!text) {
        throw std::invalid_argument("AppPreferences: stored text does not decrypt");
    }
    return *std::move(text);
}

namespace {

engine::PlayerPreferences& Store()
{
    return engine::PlayerPreferences::Get();
}

// The decrypted value of an entry; none when absent or unreadable.
std::optional<std::string> ReadEntry(std::string_view key)
{
    // Key and IV are the same for every call, so a name encrypts to the same text each time. The
    // lookup depends on this; a fresh IV per call would make entries unfindable.
    const auto stored = Store().Find(AppPreferences::Encrypt(key));
    if (!stored) {
        return std::nullopt;
    }
    auto value = AppPreferences::TryDecrypt(*stored);
    if (!value) {
        Logger::LogError(fmt::format("AppPreferences: entry \"{}\" does not decrypt; read as absent", key));
    }
    return value;
}

template <class Number, class Parse> Number ReadNumber(std::string_view key, Number defaultValue, Parse parse)
{
    // An absent entry gives the default silently, while an unreadable or unparsable one is also
    // logged. The stored entry is left as it was.
    const auto text = ReadEntry(key);
    if (!text) {
        return defaultValue;
    }
    const std::optional<Number> value = parse(*text);
    if (!value) {
        Logger::LogError(
            fmt::format("AppPreferences: entry \"{}\" is not the number asked for; read as absent", key));
        return defaultValue;
    }
    return *value;
}

template <class Int> std::optional<Int> ParseWhole(const std::string& text)
{
    const auto value = ExtensionMethods::ParseInvariantLong(text);
    // The range is checked before narrowing: a stored 3000000000 makes GetInt return its default,
    // while GetLong reads it.
    if (!value || *value < std::numeric_limits<Int>::min() || *value > std::numeric_limits<Int>::max()) {
        return std::nullopt;
    }
    return static_cast<Int>(*value);
}

std::optional<float> ParseFloat(const std::string& text)
{
    const auto value = ExtensionMethods::ParseInvariantDouble(text);
    // Converting a double beyond float's range is undefined, so it is refused first.
    if (!value || std::abs(*value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

} // namespace

void AppPreferences::SetString(std::string_view key, std::string_view value)
{
    Store().SetString(Encrypt(key), Encrypt(value));
}

void AppPreferences::SetInt(std::string_view key, std::int32_t value)
{
    // Numbers are stored as plain decimal text with no type mark, so GetLong or GetString can read
    // what SetInt wrote.
    SetString(key, std::to_string(value));
}

void AppPreferences::SetLong(std::string_view key, std::int64_t value)
{
    SetString(key, std::to_string(value));
}

std::string AppPreferences::GetString(std::string_view key, std::string_view defaultValue)
{
    auto value = ReadEntry(key);
    return value ? *std::move(value) : std::string(defaultValue);
}

std::int32_t AppPreferences::GetInt(std::string_view key, std::int32_t defaultValue)
{
    return ReadNumber(key, defaultValue, ParseWhole<std::int32_t>);
}

std::int64_t AppPreferences::GetLong(std::string_view key, std::int64_t defaultValue)
{
    return ReadNumber(key, defaultValue, ParseWhole<std::int64_t>);
}

float AppPreferences::GetFloat(std::string_view key, float defaultValue)
{
    return ReadNumber(key, defaultValue, ParseFloat);
}

bool AppPreferences::HasKey(std::string_view key)
{
    // Looks only for the name, so it can be true for an entry whose value the getters cannot
    // decrypt and treat as absent.
    return Store().HasKey(Encrypt(key));
}

void AppPreferences::DeleteKey(std::string_view key)
{
    Store().DeleteKey(Encrypt(key));
}

void AppPreferences::DeleteAll()
{
    // No name is encrypted here; the request goes to the engine's store as a whole.
    Store().DeleteAll();
}

void AppPreferences::Save()
{
    Store().Save();
}
