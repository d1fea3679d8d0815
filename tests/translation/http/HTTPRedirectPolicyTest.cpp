// Test label: unit
#include "translation/http/HTTPRedirectPolicy.h"
#include "translation/http/HTTPMessage.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

bool allowed(HTTPRedirectPolicy policy, const char *from, const char *to, bool credentials = false)
{
    return isRedirectAllowed(policy, QUrl(QString::fromLatin1(from)), QUrl(QString::fromLatin1(to)), credentials);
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

TEST(HTTPRedirectPolicyTest, DownloadsGoAnywhereOverHTTPSAndToPlainHTTPOnlyOnLoopback)
{
    constexpr auto anywhere = HTTPRedirectPolicy::anyOriginOverHTTPS;
    const char *policy = "https://veyra.example/releases/minimum-version.json";
    EXPECT_TRUE(allowed(anywhere, policy, "https://cdn.example.net/p/minimum-version.json?sig=abc"));
    EXPECT_TRUE(allowed(anywhere, policy, "HTTPS://cdn.example.net:8443/p"));
    EXPECT_TRUE(allowed(anywhere, "http://127.0.0.1:9000/a", "http://localhost:9001/b"));
    // Never down to plain HTTP elsewhere, nor to another scheme, nor with user information.
    EXPECT_FALSE(allowed(anywhere, policy, "http://cdn.example.net/p"));
    EXPECT_FALSE(allowed(anywhere, "http://127.0.0.1:9000/a", "http://cdn.example.net/p"));
    EXPECT_FALSE(allowed(anywhere, policy, "http://127.0.0.2/p"));
    EXPECT_FALSE(allowed(anywhere, policy, "ftp://cdn.example.net/p"));
    EXPECT_FALSE(allowed(anywhere, policy, "https://user:secret@cdn.example.net/p"));
    // A request with credentials keeps to its origin whatever its policy says.
    EXPECT_FALSE(allowed(anywhere, policy, "https://cdn.example.net/p", true));
    EXPECT_TRUE(allowed(anywhere, policy, "https://veyra.example/other", true));

    EXPECT_TRUE(carriesCredentials(HTTPHeaders{{"authorization", "Bearer x"}}));
    EXPECT_TRUE(carriesCredentials(HTTPHeaders{{"Cookie", "a=b"}}));
    EXPECT_FALSE(carriesCredentials(HTTPHeaders{{"Accept", "application/json"}}));
}
