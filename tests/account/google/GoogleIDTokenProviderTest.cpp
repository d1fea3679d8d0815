// Test label: unit
// The live provider against a loopback stand-in for Google's endpoints; the "browser" is a
// real HTTP client that follows the sign-in page's redirect to the application's listener.
#include "account/configuration/GoogleSignInError.h"
#include "account/google/FixtureGoogleIDTokenProvider.h"
#include "account/google/GoogleAuthorizationError.h"
#include "account/google/ProofKey.h"
#include "account/google/QtNetworkAuthGoogleIDTokenProvider.h"
#include "account/google/UnavailableGoogleIDTokenProvider.h"
#include "support/ClientTeardown.h"
#include "support/GoogleAuthorizationServer.h"
#include "support/RunTask.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>

using namespace veyra;
using namespace veyra::test;
using namespace std::chrono_literals;

namespace {

const QString clientID = QStringLiteral("1234-abc.apps.googleusercontent.com");
const QString clientSecret = QStringLiteral("GOCSPX-desktop-secret");

class GoogleIDTokenProviderTest : public ::testing::Test
{
protected:
    QtNetworkAuthGoogleIDTokenProvider provider(std::chrono::milliseconds timeout = 60s)
    {
        return QtNetworkAuthGoogleIDTokenProvider(m_server.client(), m_browser.opener(), m_server.endpoints(), timeout);
    }

    // The error of the given type a sign-in ends with.
    template <typename Error>
    std::optional<Error> failure(QCoro::Task<QString> signIn)
    {
        try {
            runTask(std::move(signIn));
        } catch (const Error &error) {
            return error;
        } catch (const std::exception &other) {
            ADD_FAILURE() << "unexpected error: " << other.what();
            return std::nullopt;
        }
        ADD_FAILURE() << "the sign-in succeeded";
        return std::nullopt;
    }

    GoogleAuthorizationServer m_server{clientID, clientSecret};
    FakeBrowser m_browser;
};

bool isListening(const QUrl &url)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
    return socket.waitForConnected(5000);
}

// The addresses that TCP sockets listen on at the port, as the kernel reports them.
QStringList listeningAddresses(int port)
{
    QStringList addresses;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QString::fromLatin1(table)};
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        file.readLine(); // the heading
        while (!file.atEnd()) {
            // "sl local_address rem_address st ...": the address in hexadecimal, four bytes
            // at a time in the machine's order, then the port; state 0A is LISTEN.
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            const QList<QByteArray> local = fields.value(1).split(':');
            if (fields.value(3) != "0A" || local.value(1).toInt(nullptr, 16) != port) {
                continue;
            }
            QByteArray bytes = QByteArray::fromHex(local.value(0));
            for (qsizetype word = 0; word + 4 <= bytes.size(); word += 4) {
                std::reverse(bytes.begin() + word, bytes.begin() + word + 4);
            }
            const QHostAddress address = bytes.size() == 4
                ? QHostAddress(qFromBigEndian<quint32>(bytes.constData()))
                : QHostAddress(reinterpret_cast<const quint8 *>(bytes.constData()));
            addresses.append(address.toString());
        }
    }
    return addresses;
}

} // namespace

TEST_F(GoogleIDTokenProviderTest, SignsInWithAProofKeyAndReturnsTheIDToken)
{
    auto signIn = provider();
    EXPECT_EQ(
        runTask(signIn.idToken(nullptr, {})), QStringLiteral("eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiIxMDEifQ.c2lnbmF0dXJl"));

    ASSERT_EQ(m_server.authorizationRequests().size(), 1);
    const QUrlQuery authorization = m_server.authorizationRequests()[0];
    const auto parameter = [&authorization](const char *name) {
        return authorization.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    EXPECT_EQ(parameter("client_id"), clientID);
    EXPECT_EQ(parameter("response_type"), QStringLiteral("code"));
    EXPECT_EQ(parameter("scope"), QStringLiteral("openid email profile"));
    EXPECT_EQ(parameter("code_challenge_method"), QStringLiteral("S256"));
    const QUrl redirect(parameter("redirect_uri"));
    EXPECT_EQ(redirect.scheme(), QStringLiteral("http"));
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    EXPECT_GE(parameter("state").size(), 32);
    // The secret never travels through the browser.
    EXPECT_FALSE(authorization.hasQueryItem(QStringLiteral("client_secret")));
    EXPECT_FALSE(authorization.hasQueryItem(QStringLiteral("code_verifier")));

    const auto tokens = m_server.tokenRequests();
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_TRUE(tokens[0].redeemed);
    const QString verifier = tokens[0].fields.value(QStringLiteral("code_verifier"));
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_EQ(ProofKey::challengeFor(verifier.toLatin1()), parameter("code_challenge").toLatin1());

    // The browser was told it may close the page; the listener is gone.
    EXPECT_TRUE(m_browser.lastPage.contains("You can close this page and return to Veyra."));
    EXPECT_FALSE(isListening(redirect));

    // Each sign-in has a proof key, a state and a listener of its own.
    runTask(signIn.idToken(nullptr, {}));
    const QUrlQuery second = m_server.authorizationRequests()[1];
    EXPECT_NE(second.queryItemValue(QStringLiteral("code_challenge")), parameter("code_challenge"));
    EXPECT_NE(second.queryItemValue(QStringLiteral("state")), parameter("state"));
}

TEST_F(GoogleIDTokenProviderTest, CallbacksWithAnotherStateAreIgnored)
{
    m_browser.sendsForgedCallbacksFirst = true;
    auto signIn = provider();
    EXPECT_FALSE(runTask(signIn.idToken(nullptr, {})).isEmpty());
    EXPECT_EQ(m_browser.redirectsFollowed.size(), 3);
    // Neither the forged code was redeemed nor did the forged denial end the sign-in.
    const auto tokens = m_server.tokenRequests();
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_TRUE(tokens[0].redeemed);
}

TEST_F(GoogleIDTokenProviderTest, DenialAndNoReturnEndAsCancelled)
{
    m_server.setUserChoice(GoogleAuthorizationServer::UserChoice::deny);
    auto denied = provider();
    const auto refusal = failure<GoogleSignInError>(denied.idToken(nullptr, {}));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind(), GoogleSignInError::Kind::cancelled);
    EXPECT_TRUE(m_server.tokenRequests().isEmpty());

    // The user closes the browser tab and never comes back.
    QList<QUrl> opened;
    const auto recordOnly = [&opened](const QUrl &url) {
        opened.append(url);
        return true;
    };
    QtNetworkAuthGoogleIDTokenProvider abandoned(m_server.client(), recordOnly, m_server.endpoints(), 300ms);
    const auto timedOut = failure<GoogleSignInError>(abandoned.idToken(nullptr, {}));
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->kind(), GoogleSignInError::Kind::cancelled);
    ASSERT_EQ(opened.size(), 1);
    const QUrl redirect{QUrlQuery(opened[0]).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)};
    EXPECT_FALSE(isListening(redirect));
}

TEST_F(GoogleIDTokenProviderTest, FailuresOfTheSignIn)
{
    // A token answer without an ID token.
    m_server.setIDToken(QString());
    auto signIn = provider();
    const auto missing = failure<GoogleSignInError>(signIn.idToken(nullptr, {}));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), GoogleSignInError::Kind::missingIDToken);

    // Google refuses the client (a wrong secret).
    QtNetworkAuthGoogleIDTokenProvider wrongSecret(
        GoogleOAuthClient{clientID, QStringLiteral("other")}, m_browser.opener(), m_server.endpoints());
    EXPECT_EQ(failure<GoogleAuthorizationError>(wrongSecret.idToken(nullptr, {})),
        GoogleAuthorizationError(GoogleAuthorizationError::Kind::refused));

    // The token endpoint cannot be reached.
    GoogleOAuthEndpoints unreachable = m_server.endpoints();
    ServiceStandIn closed;
    unreachable.tokenURL.setPort(closed.port());
    closed.stop();
    QtNetworkAuthGoogleIDTokenProvider offline(m_server.client(), m_browser.opener(), unreachable);
    EXPECT_EQ(failure<GoogleAuthorizationError>(offline.idToken(nullptr, {})),
        GoogleAuthorizationError(GoogleAuthorizationError::Kind::network));

    // No browser.
    const auto noBrowser = [](const QUrl &) { return false; };
    QtNetworkAuthGoogleIDTokenProvider headless(m_server.client(), noBrowser, m_server.endpoints());
    EXPECT_EQ(failure<GoogleAuthorizationError>(headless.idToken(nullptr, {})),
        GoogleAuthorizationError(GoogleAuthorizationError::Kind::browserUnavailable));
}

TEST_F(GoogleIDTokenProviderTest, CancellingEndsTheFlow)
{
    QList<QUrl> opened;
    const auto recordOnly = [&opened](const QUrl &url) {
        opened.append(url);
        return true;
    };
    QtNetworkAuthGoogleIDTokenProvider waiting(m_server.client(), recordOnly, m_server.endpoints());
    const CancellationToken token;
    auto first = waiting.idToken(nullptr, token);
    ASSERT_EQ(opened.size(), 1);
    // The listener waiting for the browser takes connections from this machine only.
    const QUrl redirect{QUrlQuery(opened[0]).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)};
    EXPECT_EQ(listeningAddresses(redirect.port()), QStringList{QStringLiteral("127.0.0.1")});
    token.cancel();
    EXPECT_THROW(runTask(std::move(first)), CancellationError);

    // A new sign-in ends the one still waiting as cancelled.
    auto older = waiting.idToken(nullptr, {});
    auto newer = waiting.idToken(nullptr, {});
    const auto superseded = failure<GoogleSignInError>(std::move(older));
    ASSERT_TRUE(superseded);
    EXPECT_EQ(superseded->kind(), GoogleSignInError::Kind::cancelled);
    m_browser.open(opened.last());
    EXPECT_FALSE(runTask(std::move(newer)).isEmpty());
}

TEST_F(GoogleIDTokenProviderTest, ADestroyedProviderEndsItsSignInQuietly)
{
    // The browser comes back, and the code's redemption waits for Google's answer.
    m_server.standIn().enqueueResponse("POST", QStringLiteral("/token"),
        ScriptedResponse::json(QJsonObject{{QStringLiteral("id_token"), QStringLiteral("late")}}).heldUntilReleased());
    const auto outcome = destroyWhileInFlight(m_server.standIn(),
        std::make_unique<QtNetworkAuthGoogleIDTokenProvider>(
            m_server.client(), m_browser.opener(), m_server.endpoints()),
        [](QtNetworkAuthGoogleIDTokenProvider &provider, const CancellationToken &token) {
            return provider.idToken(nullptr, token);
        });
    EXPECT_TRUE(outcome->failedWith<GoogleSignInError>());
}

TEST(GoogleIDTokenProviderStandIns, FixtureAndUnavailable)
{
    FixtureGoogleIDTokenProvider fixture;
    EXPECT_EQ(runTask(fixture.idToken(nullptr, {})), QStringLiteral("mock-identity-value-ccc"));
    fixture.signOut();
    EXPECT_EQ(runTask(fixture.idToken(nullptr, {})), QStringLiteral("mock-identity-value-ccc"));

    UnavailableGoogleIDTokenProvider unavailable;
    unavailable.signOut();
    try {
        runTask(unavailable.idToken(nullptr, {}));
        FAIL() << "an unconfigured build signed in";
    } catch (const GoogleSignInError &error) {
        EXPECT_EQ(error.kind(), GoogleSignInError::Kind::unavailable);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Google sign-in couldn't be completed. Try again."));
    }
}
