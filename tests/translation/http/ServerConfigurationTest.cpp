// Test label: unit
#include "translation/http/ServerConfiguration.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

const QString key = QStringLiteral("TranslationServerBaseURL");

bool accepted(const QString &url)
{
    try {
        validateBaseURL(QUrl(url, QUrl::StrictMode));
        return true;
    } catch (const ServerConfigurationError &error) {
        EXPECT_EQ(error.kind(), ServerConfigurationError::Kind::invalidBaseURL);
        return false;
    }
}

std::optional<QUrl> configured(const QVariant &value)
{
    InfoDictionary info;
    if (value.isValid()) {
        info.insert(key, value);
    }
    try {
        return ServerConfiguration(info, key).baseURL();
    } catch (const ServerConfigurationError &) {
        return std::nullopt;
    }
}

} // namespace

TEST(ServerConfiguration, UrlRule)
{
    for (const char *good : {"https://api.example.com", "https://api.example.com/", "https://api.example.com:8443/v2/",
             "HTTPS://API.Example.COM/Path", "http://127.0.0.1", "http://127.0.0.1:8080/base", "http://localhost",
             "http://LOCALHOST:3000/", "https://10.0.0.5/"}) {
        EXPECT_TRUE(accepted(QString::fromLatin1(good))) << good;
    }
    for (const char *bad : {"http://api.example.com", "http://[::1]:8080/", "http://192.168.1.10/", "http://10.0.0.1",
             "http://127.0.0.2", "ftp://example.com/", "ws://localhost/", "https:///path", "https:host",
             "mailto:someone@example.com", "https://user@example.com/", "https://user:secret@example.com/",
             "https://@example.com/", "https://example.com/?", "https://example.com/?key=value",
             "https://example.com/#", "https://example.com/#part", "//example.com/", "example.com", ""}) {
        EXPECT_FALSE(accepted(QString::fromLatin1(bad))) << bad;
    }
    // An accepted URL comes back with its port and path.
    const QUrl withPath(QStringLiteral("http://localhost:8080/api/base"));
    EXPECT_EQ(validateBaseURL(withPath), withPath);
    EXPECT_EQ(ServerConfiguration(withPath).baseURL().port(), 8080);
}

TEST(ServerConfiguration, ReadsTheInformationDictionary)
{
    EXPECT_EQ(configured(QStringLiteral(" \n\thttps://api.example.com/base/ \n")),
        QUrl(QStringLiteral("https://api.example.com/base/")));
    EXPECT_EQ(configured(QStringLiteral("HTTPS://API.EXAMPLE.COM")), QUrl(QStringLiteral("https://api.example.com")));
    // Missing, not text, blank, not a URL, or against the rule.
    EXPECT_FALSE(configured(QVariant()));
    EXPECT_FALSE(configured(42));
    EXPECT_FALSE(configured(true));
    EXPECT_FALSE(configured(QStringList{QStringLiteral("https://api.example.com")}));
    EXPECT_FALSE(configured(QString()));
    EXPECT_FALSE(configured(QStringLiteral("  \n ")));
    EXPECT_FALSE(configured(QStringLiteral("https://exa mple.com/")));
    EXPECT_FALSE(configured(QStringLiteral("http://example.com/")));
    EXPECT_FALSE(configured(QStringLiteral("$(TRANSLATION_SERVER_BASE_URL)")));

    // The embedded dictionary of this build holds a valid URL.
    EXPECT_NO_THROW(ServerConfiguration(mainInfoDictionary(), key));
}

TEST(ServerConfiguration, EndpointsFollowTheBasePath)
{
    const QStringList translations{QStringLiteral("v1"), QStringLiteral("app"), QStringLiteral("translations")};
    EXPECT_EQ(ServerConfiguration(QUrl(QStringLiteral("https://api.example.com"))).endpointURL(translations),
        QUrl(QStringLiteral("https://api.example.com/v1/app/translations")));
    EXPECT_EQ(ServerConfiguration(QUrl(QStringLiteral("https://api.example.com/"))).endpointURL(translations),
        QUrl(QStringLiteral("https://api.example.com/v1/app/translations")));
    EXPECT_EQ(ServerConfiguration(QUrl(QStringLiteral("http://localhost:9000/api/base"))).endpointURL(translations),
        QUrl(QStringLiteral("http://localhost:9000/api/base/v1/app/translations")));
    EXPECT_EQ(ServerConfiguration(QUrl(QStringLiteral("https://h.example/a%20b/"))).endpointURL(translations),
        QUrl(QStringLiteral("https://h.example/a%20b/v1/app/translations")));
}
