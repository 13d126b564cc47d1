#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace hostrune {

// SHA-256 of `data`: the 32 bytes of the digest. Remote.db's check value is this over the whole document, worked out
// at every load and save. Where the processor has SHA extensions they do the rounds, about ten times as fast as Qt's
// digest, which takes the message a byte at a time; elsewhere portable code does, still faster than Qt's.
QByteArray sha256(QByteArrayView data);

// Both ways, for tests and benchmarks: the portable code, and the SHA extensions where the processor has them.
enum class Sha256Code { Portable, ShaExtensions };
bool hasSha256Code(Sha256Code code);
QByteArray sha256With(QByteArrayView data, Sha256Code code);

} // namespace hostrune
