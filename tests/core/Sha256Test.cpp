#include "core/Sha256.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRandomGenerator>

using namespace hostrune;

namespace {

std::vector<Sha256Code> codesHere() {
    std::vector<Sha256Code> codes{Sha256Code::Portable};
    if (hasSha256Code(Sha256Code::ShaExtensions)) {
        codes.push_back(Sha256Code::ShaExtensions);
    }
    return codes;
}

const char* nameOf(Sha256Code code) {
    return code == Sha256Code::Portable ? "portable" : "SHA extensions";
}

} // namespace

// The published test messages, with each way of working it out that this processor has.
TEST(Sha256, PublishedDigests) {
    struct Case {
        QByteArray message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Sha256Code code : codesHere()) {
        SCOPED_TRACE(nameOf(code));
        for (const Case& c : cases) {
            EXPECT_EQ(sha256With(c.message, code).toHex(), QByteArray(c.digest)) << c.message.left(20).constData();
        }
    }
    EXPECT_EQ(sha256("abc").toHex(), QByteArray(cases[1].digest));
}

// Every length around the block and padding edges, and a large message, against Qt's own digest.
TEST(Sha256, MatchesQtForEveryLengthAcrossBlockEdges) {
    QRandomGenerator random(19);
    QByteArray data(3 * 64 + 1, Qt::Uninitialized);
    for (char& c : data) {
        c = static_cast<char>(random.bounded(256));
    }
    QByteArray large(1 << 20, Qt::Uninitialized);
    for (char& c : large) {
        c = static_cast<char>(random.bounded(256));
    }
    for (const Sha256Code code : codesHere()) {
        SCOPED_TRACE(nameOf(code));
        for (qsizetype length = 0; length <= data.size(); ++length) {
            const QByteArrayView message(data.constData(), length);
            ASSERT_EQ(sha256With(message, code), QCryptographicHash::hash(message, QCryptographicHash::Sha256))
                << "length " << length;
        }
        EXPECT_EQ(sha256With(large, code), QCryptographicHash::hash(large, QCryptographicHash::Sha256));
    }
}
