// Arbitrary hex text through the decipher; the first byte picks a key length so keys vary too.
#include "core/Cipher.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArrayView key("MoxRudo47392");
    if (!input.isEmpty()) {
        const qsizetype keyLength = static_cast<uint8_t>(input[0]) % 17;
        input = input.sliced(1);
        if (keyLength > 0 && keyLength <= input.size()) {
            key = input.first(keyLength);
            input = input.sliced(keyLength);
        }
    }
    const QByteArray plain = hostrune::decryptFromHex(input, key);
    if (plain.size() > (input.size() + 1) / 2 || plain.contains('\0')) {
        std::abort();
    }
    // Enciphering and deciphering give the text back up to its first zero byte.
    const QByteArray hex = hostrune::encryptToHex(input, key);
    const qsizetype zero = input.indexOf('\0');
    if (hostrune::decryptFromHex(hex, key) != (zero < 0 ? input : input.first(zero))) {
        std::abort();
    }
    (void)hostrune::hexToInteger(input);
    return 0;
}
