#pragma once
// Digests of bytes as lower-case hexadecimal digits (OpenSSL libcrypto). MD5 is for URL
// signing only; SHA-256 says whether two files are the same (a replay's song and beat map).
#include <string>
#include <string_view>

namespace eng::net {

std::string Md5Hex(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);

}  // namespace eng::net
