/*
 * Hashes a byte string in one call through libcrypto and spells the digest as lower-case hex, two
 * characters per byte.
 */
#include "engine/net/md5.h"

#include <openssl/evp.h>

namespace eng::net {

namespace {
std::string DigestHex(std::string_view bytes, const EVP_MD* md) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, md, nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // The high nibble goes first: byte 0x3a gives '3' (0x3a >> 4) and then 'a' (0x3a & 15).
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}
}  // namespace

std::string Md5Hex(std::string_view bytes) { return DigestHex(bytes, EVP_md5()); }
std::string Sha256Hex(std::string_view bytes) { return DigestHex(bytes, EVP_sha256()); }

}  // namespace eng::net
