/*
 * Wraps OpenSSL for random values, digests, RSA signatures and constant-time comparison, and does
 * hexadecimal and base64url in its own code. The random strings all start from `random_bytes`,
 * whose exception passes through them, whereas signing and decoding report failure as an empty
 * optional. OpenSSL handles sit in a `unique_ptr`, so an early return still frees them.
 */
#include "support/crypto.hpp"

#include <cstdint>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "support/text.hpp"

namespace velmora::crypto {
namespace {

constexpr std::string_view BASE64URL =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

unsigned char* writable(std::string& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

template <class Handle>
auto own(Handle* handle, void (*release)(Handle*)) {
    return std::unique_ptr<Handle, decltype(release)>(handle, release);
}

// Gives a null handle for PEM that cannot be parsed or that needs a passphrase, as the callback's
// -1 makes decryption fail. The BIO reads the caller's bytes in place, without a copy.
auto read_private_key(std::string_view pem) {
    const auto source = own(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_vfree);
    // Left to itself, OpenSSL would ask for a passphrase at the terminal.
    const auto no_passphrase = [](char*, int, int, void*) { return -1; };
    return own(PEM_read_bio_PrivateKey(source.get(), nullptr, no_passphrase, nullptr),
               EVP_PKEY_free);
}

}  // namespace

std::string random_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(writable(bytes), static_cast<int>(count)) != 1) {
        throw std::runtime_error("The system's source of randomness failed.");
    }
    return bytes;
}

std::string random_hex(std::size_t digits) {
    // An odd count is rounded up: 3 digits take 2 bytes, which give 4 digits, and the last is cut
    // off.
    return to_hex(random_bytes((digits + 1) / 2)).substr(0, digits);
}

std::string random_token(std::size_t bytes) {
    return base64url_encode(random_bytes(bytes), Padding::Without);
}

std::string uuid4() {
    // Two random bits choose among 8, 9, a and b, the digits whose upper bits are 10, as a UUID's
    // variant requires.
    const char variant = "89ab"[random_bytes(1).front() & 3];
    return fmt::format("{}-{}-4{}-{}{}-{}", random_hex(8), random_hex(4), random_hex(3), variant,
                       random_hex(3), random_hex(12));
}

std::string to_hex(std::string_view bytes) {
    return text::join(bytes, "", [](unsigned char byte) { return fmt::format("{:02x}", byte); });
}

std::string sha1_hex(std::string_view bytes) {
    std::string digest(SHA_DIGEST_LENGTH, '\0');
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), writable(digest));
    return to_hex(digest);
}

std::string sha256_hex(std::string_view bytes) {
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), writable(digest));
    return to_hex(digest);
}

std::optional<std::string> sign_rsa_sha256(std::string_view private_key, std::string_view message) {
    const auto key = read_private_key(private_key);
    const auto context = own(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !context || !EVP_PKEY_is_a(key.get(), "RSA")) return std::nullopt;

    // Goes in as the buffer's capacity and comes back as the signature's length: 256 bytes for a
    // 2048-bit key.
    auto size = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));
    std::string signature(size, '\0');
    const auto* const bytes = reinterpret_cast<const unsigned char*>(message.data());
    if (EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), writable(signature), &size, bytes, message.size()) != 1) {
        return std::nullopt;
    }
    return signature;
}

std::string base64url_encode(std::string_view bytes, Padding padding) {
    std::string encoded;
    std::uint32_t bits = 0;
    int held = 0;
    for (const unsigned char byte : bytes) {
        bits = bits << 8 | byte;
        // Bits already used stay above the held ones until the mask drops them. For "M", 77 >> 2
        // gives 19, which is T, and 2 bits stay held.
        for (held += 8; held >= 6; held -= 6) encoded += BASE64URL[bits >> (held - 6) & 63];
    }
    // The held bits become the top of a last digit: 77 << 4 & 63 is 16, which is Q, so "M" ends as
    // "TQ==".
    if (held > 0) encoded += BASE64URL[bits << (6 - held) & 63];
    while (padding == Padding::With && encoded.size() % 4 != 0) encoded += '=';
    return encoded;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    while (text.ends_with('=')) text.remove_suffix(1);
    // A single digit left over carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;

    std::string bytes;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const auto digit = BASE64URL.find(c);
        if (digit == BASE64URL.npos) return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(digit);
        for (held += 6; held >= 8; held -= 8) bytes += static_cast<char>(bits >> (held - 8));
    }
    return bytes;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    // The sizes are compared first because the comparison reads `a.size()` bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace velmora::crypto
