#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Digests, encodings and secrets. Bytes travel in `std::string`. Randomness is the system's secure
/// source; should that fail, `std::runtime_error` is thrown.
namespace velmora::crypto {

std::string random_bytes(std::size_t count);
/// `digits` lower-case hexadecimal digits.
std::string random_hex(std::size_t digits);
/// `bytes` random bytes as base64url without padding.
std::string random_token(std::size_t bytes);
/// A version-4 UUID, lower-case, with hyphens.
std::string uuid4();

std::string to_hex(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);
/// For fingerprints in stored records, and never for security.
std::string sha1_hex(std::string_view bytes);

/// An RSASSA-PKCS1-v1_5 signature; nothing unless `private_key` is an unencrypted RSA key in PEM.
std::optional<std::string> sign_rsa_sha256(std::string_view private_key, std::string_view message);

enum class Padding { With, Without };

std::string base64url_encode(std::string_view bytes, Padding padding = Padding::With);
/// Padding is optional; any other character outside the alphabet gives nothing.
std::optional<std::string> base64url_decode(std::string_view text);

/// Takes the same time wherever two texts of one length differ.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace velmora::crypto
