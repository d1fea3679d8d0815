#pragma once

#include "account/google/QtNetworkAuthGoogleIDTokenProvider.h"
#include "support/ServiceStandIn.h"

#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <memory>
#include <mutex>

namespace veyra::test {

// A stand-in for Google's authorisation and token endpoints on loopback, as strict as a
// desktop-app client meets them: the authorisation endpoint checks the request (client,
// loopback redirect URI, scope, S256 challenge, state) and sends the browser back to the
// redirect URI with a one-time code (or the user's denial); the token endpoint redeems a
// code only for the same client with its secret, the same redirect URI and the verifier
// that matches the code's challenge, and answers with tokens including an ID token.
class GoogleAuthorizationServer
{
public:
    enum class UserChoice { allow, deny };

    GoogleAuthorizationServer(QString clientID, QString clientSecret);

    GoogleOAuthEndpoints endpoints() const;
    GoogleOAuthClient client() const { return {m_clientID, m_clientSecret}; }

    // What the user does on the sign-in page.
    void setUserChoice(UserChoice choice);
    // The ID token of the token answers; an empty one leaves "id_token" out.
    void setIDToken(QString idToken);

    // The codes issued so far and the authorisation requests' decoded parameters.
    QList<QUrlQuery> authorizationRequests() const;
    // The token requests' decoded form fields and whether each was redeemed.
    struct TokenRequest
    {
        QMap<QString, QString> fields;
        bool redeemed = false;
    };
    QList<TokenRequest> tokenRequests() const;

    ServiceStandIn &standIn() { return m_standIn; }

    // Decodes an application/x-www-form-urlencoded body ("+" is a blank).
    static QMap<QString, QString> formFields(const QByteArray &body);

private:
    struct Grant
    {
        QString redirectURI;
        QString challenge;
    };

    ScriptedResponse authorize(const RecordedRequest &request);
    ScriptedResponse redeem(const RecordedRequest &request);

    const QString m_clientID;
    const QString m_clientSecret;
    mutable std::mutex m_mutex;
    UserChoice m_choice = UserChoice::allow;
    QString m_idToken = QStringLiteral("eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiIxMDEifQ.c2lnbmF0dXJl");
    QHash<QString, Grant> m_grants;
    QList<QUrlQuery> m_authorizations;
    QList<TokenRequest> m_tokenRequests;
    int m_issued = 0;
    ServiceStandIn m_standIn;
};

// The user's browser: opens the sign-in page and follows its redirect back to the
// application's loopback address, as a browser does (each a real HTTP request).
class FakeBrowser
{
public:
    // Opens the URL (asynchronously). Before the real redirect it can send the listener
    // forged callbacks, as another web page could: a code and an error with a wrong state.
    void open(const QUrl &url);

    QtNetworkAuthGoogleIDTokenProvider::BrowserOpening opener()
    {
        return [this](const QUrl &url) {
            open(url);
            return true;
        };
    }

    bool sendsForgedCallbacksFirst = false;
    // The URLs opened, and the page the loopback address showed last.
    QList<QUrl> opened;
    QList<QUrl> redirectsFollowed;
    QByteArray lastPage;
    int pagesLoaded = 0;

private:
    // Visits the URLs one after another.
    void follow(QList<QUrl> urls);
    QNetworkAccessManager m_network;
};

} // namespace veyra::test
