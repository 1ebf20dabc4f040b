#pragma once
#include <string>

// MD5 (RFC 1321) of the text's bytes as 32 lower-case hexadecimal digits,
// through the platform's CryptoAPI. "" if the platform cannot hash.
std::string Md5Hex(const std::string& text);
