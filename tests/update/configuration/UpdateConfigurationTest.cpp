// Test label: unit
#include "update/configuration/AppUpdateConfiguration.h"
#include "update/configuration/AppUpdateConfigurationError.h"
#include "update/configuration/ConfiguredURL.h"
#include "update/configuration/StandardBase64.h"
#include "update/policy/MinimumVersionConfiguration.h"
#include "update/policy/MinimumVersionPolicyError.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

const QByteArray keyBytes = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const QString key = QString::fromLatin1(keyBytes.toBase64());

std::optional<AppUpdateConfigurationError::Kind> updateConfigurationError(const InfoDictionary &info)
{
    try {
        AppUpdateConfiguration::fromInfoDictionary(info);
    } catch (const AppUpdateConfigurationError &error) {
        return error.kind();
    }
    return std::nullopt;
}

std::optional<MinimumVersionConfiguration> policyConfiguration(const QVariant &url, const QVariant &publicKey = key)
{
    try {
        return MinimumVersionConfiguration::fromInfoDictionary(
            {{QStringLiteral("MinimumVersionPolicyURL"), url}, {QStringLiteral("SUPublicEDKey"), publicKey}});
    } catch (const MinimumVersionPolicyError &error) {
        EXPECT_EQ(error.kind(), MinimumVersionPolicyError::Kind::invalidConfiguration);
        return std::nullopt;
    }
}

} // namespace

TEST(ConfiguredURLTest, HttpsAnywhereHttpOnlyOnTheLoopbackHostsAsWritten)
{
    for (const char *allowed : {"https://veyra.app/appcast.xml", "HTTPS://Veyra.App/x", "https://veyra.app",
             "http://localhost/feed", "http://127.0.0.1:8080/feed", "http://localhost:9/", "Http://localhost/"}) {
        EXPECT_TRUE(isAllowedConfiguredURL(QString::fromLatin1(allowed))) << allowed;
    }
    for (const char *refused : {"http://LOCALHOST/feed", "http://Localhost:80/", "http://veyra.app/feed",
             "http://127.0.0.2/", "https://veyra.app/x?channel=beta", "https://veyra.app/x?", "https://veyra.app/x#top",
             "https://user@veyra.app/x", "https://user:secret@veyra.app/x", "https://@veyra.app/x",
             "http://localhost@veyra.app/", "https:///x", "https:/x", "ftp://veyra.app/x", "veyra.app/x", "",
             "https://veyra app/x", "file:///etc/passwd"}) {
        EXPECT_FALSE(isAllowedConfiguredURL(QString::fromLatin1(refused))) << refused;
    }
}

TEST(ConfiguredURLTest, StandardBase64IsPaddedAndHasNothingElse)
{
    EXPECT_EQ(decodeStandardBase64(u"QUJD"), QByteArray("ABC"));
    EXPECT_EQ(decodeStandardBase64(u"QQ=="), QByteArray("A"));
    EXPECT_EQ(decodeStandardBase64(u"+/+/"), QByteArray::fromHex("fbffbf"));
    EXPECT_EQ(decodeStandardBase64(u""), QByteArray());
    for (const char16_t *refused :
        {u"QQ", u"QQ=", u"QQ===", u"Q===", u"QQ=A", u"Q Q==", u"QUJD\n", u"-_-_", u"====", u"QUJ\u00c4"}) {
        EXPECT_EQ(decodeStandardBase64(refused), std::nullopt) << QString::fromUtf16(refused).toStdString();
    }
}

TEST(AppUpdateConfigurationTest, ReadsTheFeedAndTheKeyFeedFirst)
{
    using Kind = AppUpdateConfigurationError::Kind;
    const QString feed = QStringLiteral("https://veyra.app/releases/appcast.xml");

    const AppUpdateConfiguration configuration = AppUpdateConfiguration::fromInfoDictionary(
        {{QStringLiteral("SUFeedURL"), QStringLiteral(" \t") + feed + QStringLiteral("\n")},
            {QStringLiteral("SUPublicEDKey"), QStringLiteral("  ") + key + QStringLiteral("\r\n")}});
    EXPECT_EQ(configuration.feedURL, QUrl(feed));
    EXPECT_EQ(configuration.publicKey, key);
    EXPECT_EQ(updateConfigurationError({{QStringLiteral("SUFeedURL"), QStringLiteral("http://127.0.0.1:8080/a")},
                  {QStringLiteral("SUPublicEDKey"), key}}),
        std::nullopt);

    const auto error = [&](const QVariant &feedValue, const QVariant &keyValue) {
        InfoDictionary info;
        if (feedValue.isValid()) {
            info.insert(QStringLiteral("SUFeedURL"), feedValue);
        }
        if (keyValue.isValid()) {
            info.insert(QStringLiteral("SUPublicEDKey"), keyValue);
        }
        return updateConfigurationError(info);
    };
    EXPECT_EQ(error({}, key), Kind::missingFeedURL);
    EXPECT_EQ(error(QStringLiteral(" \n"), key), Kind::missingFeedURL);
    EXPECT_EQ(error(42, key), Kind::missingFeedURL);
    EXPECT_EQ(error(QStringLiteral("http://LOCALHOST/appcast.xml"), key), Kind::invalidFeedURL);
    EXPECT_EQ(error(QStringLiteral("https://veyra.app/appcast.xml?x=1"), key), Kind::invalidFeedURL);
    EXPECT_EQ(error(QStringLiteral("not a url"), key), Kind::invalidFeedURL);
    // Both wrong: the feed is reported.
    EXPECT_EQ(error(QStringLiteral("http://veyra.app/"), QStringLiteral("nope")), Kind::invalidFeedURL);

    EXPECT_EQ(error(feed, {}), Kind::missingPublicKey);
    EXPECT_EQ(error(feed, QStringLiteral("  ")), Kind::missingPublicKey);
    EXPECT_EQ(error(feed, keyBytes), Kind::missingPublicKey);
    EXPECT_EQ(error(feed, QString::fromLatin1(keyBytes.left(31).toBase64())), Kind::invalidPublicKey);
    EXPECT_EQ(error(feed, QString::fromLatin1((keyBytes + 'x').toBase64())), Kind::invalidPublicKey);
    EXPECT_EQ(error(feed, key.left(20) + QStringLiteral("\n") + key.mid(20)), Kind::invalidPublicKey);
    EXPECT_EQ(error(feed, key.chopped(1)), Kind::invalidPublicKey);

    EXPECT_EQ(AppUpdateConfigurationError(Kind::invalidFeedURL).message(), QStringLiteral("invalidFeedURL"));
}

TEST(MinimumVersionConfigurationTest, ThePolicyURLTheSignatureURLBesideItAndTheKey)
{
    const auto configuration = policyConfiguration(
        QStringLiteral("\n https://veyra.app/releases/minimum-version.json \t"), QStringLiteral(" ") + key + "\n");
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->policyURL, QUrl(QStringLiteral("https://veyra.app/releases/minimum-version.json")));
    EXPECT_EQ(configuration->signatureURL, QUrl(QStringLiteral("https://veyra.app/releases/minimum-version.json.sig")));
    EXPECT_EQ(configuration->publicKey, keyBytes);

    // A path ending in a slash gets "/.sig"; a port and an escaped path are kept.
    EXPECT_EQ(policyConfiguration(QStringLiteral("https://veyra.app/releases/"))->signatureURL,
        QUrl(QStringLiteral("https://veyra.app/releases/.sig")));
    EXPECT_EQ(policyConfiguration(QStringLiteral("http://127.0.0.1:8080/min%20ver.json"))
                  ->signatureURL.toString(QUrl::FullyEncoded),
        QStringLiteral("http://127.0.0.1:8080/min%20ver.json.sig"));
    EXPECT_TRUE(policyConfiguration(QStringLiteral("HTTPS://veyra.app/p.json")));
    EXPECT_TRUE(policyConfiguration(QStringLiteral("http://localhost:9000/p.json")));

    // A URL without a path would put ".sig" on the host name: refused.
    EXPECT_FALSE(policyConfiguration(QStringLiteral("https://veyra.app")));
    EXPECT_FALSE(policyConfiguration(QStringLiteral("https://veyra.app:8443")));

    for (const char *refused : {"http://LOCALHOST/p.json", "http://veyra.app/p.json", "https://veyra.app/p.json?x",
             "https://veyra.app/p.json#x", "https://u@veyra.app/p.json", "https://u:p@veyra.app/p.json",
             "https:///p.json", "", "  "}) {
        EXPECT_FALSE(policyConfiguration(QString::fromLatin1(refused))) << refused;
    }
    EXPECT_FALSE(policyConfiguration(QVariant()));
    EXPECT_FALSE(policyConfiguration(QVariant(7)));

    const QString url = QStringLiteral("https://veyra.app/p.json");
    EXPECT_FALSE(policyConfiguration(url, QString::fromLatin1(keyBytes.left(31).toBase64())));
    EXPECT_FALSE(policyConfiguration(url, QString::fromLatin1((keyBytes + 'x').toBase64())));
    EXPECT_FALSE(policyConfiguration(url, key.chopped(1)));
    EXPECT_FALSE(policyConfiguration(url, QVariant()));
    EXPECT_FALSE(policyConfiguration(url, keyBytes));
}
