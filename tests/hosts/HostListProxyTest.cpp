#include "hosts/HostListProxy.h"
#include "hosts/HostCommands.h"

#include "core/HostEntry.h"

#include <gtest/gtest.h>

namespace hostrune {
namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(CompareAddresses, DottedIpv4ByNumberThenPortThenNamesAsText) {
    const struct {
        const char* left;
        const char* right;
        int order; // -1: left first
    } cases[] = {
        {"127.0.1.2", "127.0.1.10", -1}, // by number, not by text
        {"127.0.1.10", "127.0.2.1", -1},
        {"127.0.0.255", "127.0.1.0", -1},
        {"9.0.0.1", "10.0.0.1", -1},
        {"255.255.255.255", "0.0.0.0", 1},
        {"127.0.0.1:3390", "127.0.0.1:13389", -1}, // the same host: by port number
        {"127.0.0.1", "127.0.0.1:3390", -1},       // no port is 3389
        {"127.0.0.1", "127.0.0.1:3389", -1},       // equal as addresses: the shorter text first, so the order is fixed
        {"127.0.0.1", "127.0.0.1", 0},
        {"127.0.0.1:abc", "127.0.0.1:1", -1}, // a port that is no number orders as 0
        {"255.255.255.255", "alpha", -1},     // addresses before names
        {"alpha", "Beta", -1},                // names as text, letters in either case
        {"HOST", "host", -1},                 // equal but for case: still a fixed order
        {"127.0.0.256", "127.0.0.3", 1},      // a part above 255: a name, after every address
        {"127.0.0.1.5", "128.0.0.1", 1},      // five parts: a name, after every address
        {"127.0.0", "1.1.1.1", 1},            // three parts: a name
        {"1234.0.0.1", "1.1.1.1", 1},         // four digits in a part: a name
        {"127..0.1", "1.1.1.1", 1},           // an empty part: a name
        {"", "127.0.0.1", 1},                 // the empty address is a name
        {"服务器:3390", "127.0.0.1", 1},
    };
    for (const auto& c : cases) {
        const QString left = QString::fromUtf8(c.left);
        const QString right = QString::fromUtf8(c.right);
        EXPECT_EQ(sign(compareAddresses(left, right)), c.order) << c.left << " vs " << c.right;
        EXPECT_EQ(sign(compareAddresses(right, left)), -c.order) << c.right << " vs " << c.left;
    }
}

TEST(DeleteQuestion, NamesTheHostByAddressAndUser) {
    EXPECT_EQ(deleteQuestion(HostEntry{QStringLiteral("127.0.0.2:3390"), QStringLiteral("运维"), {}, {}}),
              QStringLiteral("确定删除 127.0.0.2:3390（运维）？"));
    // An imported row may have no user name.
    EXPECT_EQ(deleteQuestion(HostEntry{QStringLiteral("127.0.0.2"), {}, {}, {}}),
              QStringLiteral("确定删除 127.0.0.2？"));
}

} // namespace
} // namespace hostrune
