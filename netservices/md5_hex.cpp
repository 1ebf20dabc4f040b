/*
 * Hashes text with MD5 through a temporary CryptoAPI context and renders the 16-byte digest as
 * hex; a failure at any step after the context is acquired returns "" yet still destroys the hash
 * and releases the context.
 */
#include "md5_hex.h"

#include <windows.h>
#include <wincrypt.h>

std::string Md5Hex(const std::string& text) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return std::string();
    std::string hex;
    HCRYPTHASH hash = 0;
    if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        BYTE digest[16];
        DWORD digestSize = sizeof(digest);
        if (CryptHashData(hash, (const BYTE*)text.data(), (DWORD)text.size(), 0) &&
            CryptGetHashParam(hash, HP_HASHVAL, digest, &digestSize, 0) && digestSize == 16) {
            static const char kDigits[] = "0123456789abcdef";
            for (BYTE b : digest) {
                // High nibble first: byte 0x3c becomes "3c".
                hex.push_back(kDigits[b >> 4]);
                hex.push_back(kDigits[b & 15]);
            }
        }
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
    return hex;
}
