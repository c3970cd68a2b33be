/*
 * Turns Google credentials on disk into a short-lived access token and caches it. On a miss,
 * `Credentials::access` reads the account file, posts a form to the account's token address and
 * stores the token with the time at which to renew it. A service account proves itself with a
 * freshly signed assertion, a user with a stored refresh token. The mutex guards just the cached
 * token and its renewal time, not the file or the network.
 */
#include "inference/google/credentials.hpp"

#include "http/client.hpp"
#include "http/url.hpp"
#include "inference/endpoint.hpp"
#include "support/crypto.hpp"
#include "support/environment.hpp"
#include "support/files.hpp"
#include "support/record.hpp"

namespace velmora::inference::google {
namespace {

constexpr int TOKEN_LIFETIME_S = 3600;
// Taken off a token's lifetime, so that one handed out near the end still outlasts the request it
// is for. A token of 3600 seconds is renewed after 3300.
constexpr int RENEWAL_MARGIN_S = 300;

enum class AccountType { Service, User };
VELMORA_WORDS(AccountType, {AccountType::Service, "service_account"},
              {AccountType::User, "authorized_user"})

struct Account {
    AccountType type{};
    std::string token_uri = "https://oauth2.googleapis.com/token";
    std::optional<std::string> quota_project_id;

    std::string client_email;
    std::string private_key;

    std::string client_id;
    std::string client_secret;
    std::string refresh_token;

    // Just the type is demanded, because which of the other fields are filled depends on it.
    static constexpr std::array REQUIRED{"type"};
};
VELMORA_RECORD(Account, type, token_uri, quota_project_id, client_email, private_key, client_id,
               client_secret, refresh_token)

files::Path credentials_file() {
    // A named file is final: if it cannot be found, gcloud's file is not tried instead.
    if (const auto named = environment::get("GOOGLE_APPLICATION_CREDENTIALS")) return *named;
    const files::Path gcloud =
        environment::get("CLOUDSDK_CONFIG").value_or(environment::home() / ".config/gcloud");
    return gcloud / "application_default_credentials.json";
}

Account read_account() {
    const auto content = files::read(credentials_file()).value();
    if (!content) {
        throw ExpectedFailure(
            "Vertex AI has no credentials. Name a service account's key file in "
            "GOOGLE_APPLICATION_CREDENTIALS, run `gcloud auth application-default login`, or "
            "choose "
            "another provider with DEPLOYER_PROVIDER in velmora_settings.");
    }
    // Text that is not JSON goes on as null, so that it ends in the same failure as a file of the
    // wrong shape.
    auto account = json::decode<Account>(json::parse(*content).value_or(nullptr));
    if (!account) {
        throw ExpectedFailure(
            "The credentials file for Vertex AI is neither a service account's nor a user's.");
    }
    return *std::move(account);
}

/// A JSON web token by which a service account asks for access.
std::string signed_assertion(const Account& account) {
    const auto base64 = [](std::string_view bytes) {
        return crypto::base64url_encode(bytes, crypto::Padding::Without);
    };
    // The token's times are whole seconds, and the clock gives milliseconds.
    const auto now = clock::now_ms() / 1000;
    const Json header = {{"alg", "RS256"}, {"typ", "JWT"}};
    const Json claims = {{"iss", account.client_email},
                         {"scope", "https://www.googleapis.com/auth/cloud-platform"},
                         {"aud", account.token_uri},
                         {"iat", now},
                         {"exp", now + TOKEN_LIFETIME_S}};
    // The signature covers these exact characters, so the encoded header and claims must be sent
    // as they were signed and not dumped again. The JWT format wants base64url without padding.
    const auto message =
        base64(json::dump(header, json::WIRE)) + "." + base64(json::dump(claims, json::WIRE));
    const auto signature = crypto::sign_rsa_sha256(account.private_key, message);
    if (!signature) {
        throw ExpectedFailure("The service account for Vertex AI has no usable private key.");
    }
    return message + "." + base64(*signature);
}

http::ClientRequest token_request(const Account& account) {
    http::ClientRequest request{.url = account.token_uri,
                                .headers = {{"Content-Type", "application/x-www-form-urlencoded"}}};
    if (account.type == AccountType::Service) {
        const auto assertion = signed_assertion(account);
        request.body =
            http::encode_form({{"grant_type", "urn:ietf:params:oauth:grant-type:jwt-bearer"},
                               {"assertion", assertion}});
        // Whoever holds the assertion can trade it for a token until it expires, so it counts as a
        // secret just as the user's own secrets do below.
        request.secrets = {assertion};
    } else {
        request.body = http::encode_form({{"grant_type", "refresh_token"},
                                          {"client_id", account.client_id},
                                          {"client_secret", account.client_secret},
                                          {"refresh_token", account.refresh_token}});
        request.secrets = {account.client_secret, account.refresh_token};
    }
    return request;
}

Json request_grant(const Account& account) {
    const auto response = http::send(token_request(account), http::standard_retries(2));
    if (!response) {
        throw ExpectedFailure("Signing in to Vertex AI failed: " + response.error().message);
    }
    return parse_reply(response->body);
}

}  // namespace

Access Credentials::access() {
    std::unique_lock lock(mutex_);
    // The renewal time starts at 0, so the first call goes on to sign in.
    if (clock::now_seconds() < renew_at_s_) return cached_;
    // Two threads may both renew, which is better than one waiting where Ctrl-C cannot reach it.
    lock.unlock();

    // Read anew at each renewal, so a changed file is picked up without a restart. If this or the
    // request throws, the cache stays as it was.
    const auto account = read_account();
    const Json grant = request_grant(account);
    const auto token = json::field(grant, "access_token").text_or();
    if (token.empty()) throw ExpectedFailure("Signing in to Vertex AI failed: no token came.");
    const auto lifetime_s = json::field(grant, "expires_in").number().value_or(TOKEN_LIFETIME_S);

    lock.lock();
    cached_ = {token, account.quota_project_id.value_or("")};
    // Counted from the reply's arrival. With a lifetime of 300 seconds or less the time is already
    // past, and the next call signs in again.
    renew_at_s_ = clock::now_seconds() + lifetime_s - RENEWAL_MARGIN_S;
    return cached_;
}

}  // namespace velmora::inference::google
