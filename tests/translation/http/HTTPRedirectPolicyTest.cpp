// Test label: unit
#include "translation/http/HTTPRedirectPolicy.h"
#include "translation/http/HTTPMessage.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <gtest/gtest.h>

using namespace veyra;

namespace {

bool allowed(HTTPRedirectPolicy policy, const QString &from, const QString &to, bool keepToOrigin = false)
{
    return isRedirectAllowed(policy, QUrl(from), QUrl(to), keepToOrigin);
}

} // namespace

TEST(HTTPRedirectPolicyTest, SameOriginKeepsSchemeHostAndPort)
{
    constexpr auto same = HTTPRedirectPolicy::sameOrigin;
    EXPECT_TRUE(allowed(same, "https://api.veyra.example/v1/a", "https://API.veyra.example:443/v1/b?x=1"));
    EXPECT_FALSE(allowed(same, "https://api.veyra.example/a", "https://cdn.veyra.example/a"));
    EXPECT_FALSE(allowed(same, "https://api.veyra.example/a", "https://api.veyra.example:8443/a"));
    EXPECT_FALSE(allowed(same, "https://api.veyra.example/a", "http://api.veyra.example/a"));
    EXPECT_FALSE(allowed(same, "http://127.0.0.1:8080/a", "http://localhost:8080/a"));
    EXPECT_FALSE(allowed(same, "https://api.veyra.example/a", "https://user@api.veyra.example/a"));
}

TEST(HTTPRedirectPolicyTest, DownloadsGoAnywhereOverHTTPSButReachThisMachineOnlyFromIt)
{
    constexpr auto anywhere = HTTPRedirectPolicy::anyOriginOverHTTPS;
    const QString policy = QStringLiteral("https://veyra.example/releases/minimum-version.json");
    EXPECT_TRUE(allowed(anywhere, policy, "https://cdn.example.net/p/minimum-version.json?sig=abc"));
    EXPECT_TRUE(allowed(anywhere, policy, "HTTPS://cdn.example.net:8443/p"));
    // Never down to plain HTTP elsewhere, nor to another scheme, nor with user information.
    EXPECT_FALSE(allowed(anywhere, policy, "http://cdn.example.net/p"));
    EXPECT_FALSE(allowed(anywhere, "http://127.0.0.1:9000/a", "http://cdn.example.net/p"));
    EXPECT_FALSE(allowed(anywhere, policy, "ftp://cdn.example.net/p"));
    EXPECT_FALSE(allowed(anywhere, policy, "https://user:secret@cdn.example.net/p"));
    // What has to keep to its origin does, whatever the policy.
    EXPECT_FALSE(allowed(anywhere, policy, "https://cdn.example.net/p", true));
    EXPECT_TRUE(allowed(anywhere, policy, "https://veyra.example/other", true));

    // This machine, however it is written, over either scheme: never from a host
    // elsewhere, plain or not; from this machine (a server of the player's own, or of a
    // test), in any spelling too.
    const QStringList thisMachine{"localhost", "LocalHost.", "cups.localhost", "127.0.0.1", "127.1", "0x7f.1",
        "0177.0.0.1", "2130706433", "127.0.0.1.", "127.8.9.10", "0", "0.0.0.0", "[::1]", "[0:0:0:0:0:0:0:1]",
        "[::ffff:127.0.0.1]", "[::ffff:7f00:1]", "[::]"};
    for (const QString &host : thisMachine) {
        for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https")}) {
            const QString target = scheme + QStringLiteral("://") + host + QStringLiteral(":631/admin");
            EXPECT_FALSE(allowed(anywhere, policy, target)) << target.toStdString();
            EXPECT_FALSE(allowed(anywhere, "http://updates.veyra.example/feed", target)) << target.toStdString();
            EXPECT_TRUE(allowed(anywhere, "http://127.0.0.1:9000/a", target)) << target.toStdString();
            EXPECT_TRUE(allowed(anywhere, "https://" + host + ":9000/a", target)) << target.toStdString();
        }
    }
    // Hosts elsewhere that only look like this machine are hosts elsewhere.
    for (const char *host : {"128.0.0.1", "[::2]", "localhost.example.net", "notlocalhost", "[::ffff:128.0.0.1]"}) {
        const QString target = QStringLiteral("https://%1/p").arg(QLatin1String(host));
        EXPECT_TRUE(allowed(anywhere, policy, target)) << host;
        EXPECT_FALSE(allowed(anywhere, "http://127.0.0.1:9000/a", "http://" + QUrl(target).authority() + "/p")) << host;
    }

    // Addresses a name may resolve to: loopback and unspecified ones, and those of this
    // machine's own interfaces, are this machine.
    for (const char *address : {"127.0.0.1", "127.0.1.1", "0.0.0.0", "::1", "::", "::ffff:127.0.0.1"}) {
        EXPECT_TRUE(isAddressOfThisMachine(QHostAddress(QLatin1String(address)))) << address;
    }
    for (const QHostAddress &own : QNetworkInterface::allAddresses()) {
        EXPECT_TRUE(isAddressOfThisMachine(own)) << own.toString().toStdString();
    }
    for (const char *address : {"203.0.113.7", "128.0.0.1", "2001:db8::1", "::ffff:203.0.113.7"}) {
        EXPECT_FALSE(isAddressOfThisMachine(QHostAddress(QLatin1String(address)))) << address;
    }
    // Where a name leads is asked only of a download sent from elsewhere on to another
    // host written as a name.
    const QUrl cdn(QStringLiteral("https://cdn.example.net/p"));
    EXPECT_TRUE(redirectNeedsResolvedHost(anywhere, QUrl(policy), cdn));
    EXPECT_FALSE(redirectNeedsResolvedHost(anywhere, QUrl(policy), QUrl(QStringLiteral("https://VEYRA.example/b"))));
    EXPECT_FALSE(redirectNeedsResolvedHost(anywhere, QUrl(policy), QUrl(QStringLiteral("https://203.0.113.7/p"))));
    EXPECT_FALSE(redirectNeedsResolvedHost(anywhere, QUrl(QStringLiteral("http://127.0.0.1:9000/a")), cdn));
    EXPECT_FALSE(redirectNeedsResolvedHost(HTTPRedirectPolicy::sameOrigin, QUrl(policy), cdn));
}

TEST(HTTPRedirectPolicyTest, CredentialsAndRequestsSentAgainAsTheyWereKeepToTheirOrigin)
{
    const HTTPHeaders none;
    // Credentials, on every redirect.
    for (const int status : {301, 302, 303, 307, 308}) {
        for (const char *name : {"authorization", "Proxy-Authorization", "Cookie"}) {
            EXPECT_TRUE(keepsToItsOrigin(status, "GET", {}, HTTPHeaders{{name, "x"}})) << status << name;
        }
        EXPECT_FALSE(keepsToItsOrigin(status, "GET", {}, none)) << status;
        EXPECT_FALSE(keepsToItsOrigin(status, "HEAD", {}, none)) << status;
    }
    // Other headers of the caller, a body, another method: only when the request is sent
    // again as it was.
    EXPECT_FALSE(keepsToItsOrigin(302, "GET", {}, HTTPHeaders{{"X-Api-Key", "k"}}));
    for (const int status : {307, 308}) {
        EXPECT_TRUE(keepsToItsOrigin(status, "GET", {}, HTTPHeaders{{"X-Api-Key", "k"}})) << status;
        EXPECT_TRUE(keepsToItsOrigin(status, "POST", "{}", none)) << status;
        EXPECT_TRUE(keepsToItsOrigin(status, "DELETE", {}, none)) << status;
        EXPECT_TRUE(keepsToItsOrigin(status, "GET", "body", none)) << status;
    }
}
