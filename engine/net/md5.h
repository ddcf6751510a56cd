#pragma once
// MD5 of bytes as 32 lower-case hexadecimal digits (OpenSSL libcrypto). For URL signing only.
#include <string>
#include <string_view>

namespace eng::net {

std::string Md5Hex(std::string_view bytes);

}  // namespace eng::net
