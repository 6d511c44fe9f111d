// The 25 endpoint calls through the real shared clients against the service: what each
// sends (method, path, session header, bearer marker, body), the reply each yields, and the
// replies their callers must count as failures.
#include "api/PasswordItemsApi.h"
#include "api/TagsApi.h"
#include "api/UserApi.h"
#include "api/VaultApi.h"
#include "core/crypto/SrpClient.h"

#include "ServiceFixture.h"

#include <gtest/gtest.h>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {

// The expected marker is an array holding one object. The extra brace level matters: with one pair
// fewer, nlohmann reads the two pairs as two inner arrays, and comparisons with a reply's "secure"
// entry fail. Calls made without a token are checked against an empty array instead.
const ordered_json kBearerMarker = ordered_json::array({{{"type", "oauth2"}, {"name", "OAuth2PasswordBearer"}}});

// vaultCreate derives the verifier from this password and createAndOpen logs in with it, so both
// must use the same constant or no vault opens. Tests of a refused login pass their own wrong text
// to vaultLogin.
const QString kMasterPassword = u"Vault#Pass9"_s;

// Gives the message streamed into failed checks. Many of those checks also fail when the call
// succeeded but its data is absent; there is no error to read then, so the text is empty.
template <class R>
QString errorText(const ApiResult<R>& reply)
{
    return reply ? QString() : reply.error().text();
}

// The value of a login step's data map as the vault core reads it: a text, or "".
QString mapText(const BuiltMap& map, const char* key)
{
    // The type test comes before get because nlohmann throws when a number or null is read as a
    // string. A missing key and a value of another type therefore both end as "", which the login
    // checks then report.
    const ordered_json* value = map.find(QString::fromLatin1(key));
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

// Helpers that return a value use EXPECT checks, since googletest's ASSERT macros need a function
// returning void. After a failed check they carry on or return an empty result, so the tests
// assert on that result before building on it.
class EndpointsTest : public ServiceTest {
protected:
    // The salt and session are held unsealed: the salt is sealed again for each login step, while
    // the session goes into the header as it is. An id of 0 means the vault was not found in the
    // list.
    struct OpenVault {
        qint64 id = 0;
        QString salt;
        QString session;
    };

    // The salt plays two parts, as SRP user name and as SRP salt, so it is passed to srpVerifier
    // twice. vaultLogin has to use the same pairing; changing one side alone makes the proof fail.
    // The name travels unsealed, and "check-" plus the name is sealed as a known text that the
    // list test opens again.
    PasswordVaultCreate vaultCreate(const QString& name, const QString& salt)
    {
        return PasswordVaultCreate::fromUpdates([&](PasswordVaultCreateBuilder& b) {
            b.setName(name)
                .setSalt(seal(salt))
                .setImage(u"lock"_s)
                .setVerifier(seal(srpVerifier(salt, kMasterPassword, salt)))
                .setVerifyPwd(seal(u"check-"_s + name))
                .setIsDefault(true);
        });
    }

    // The SRP-6a login through the two calls; the session id, or "" when the service refused.
    QString vaultLogin(const OpenVault& vault, const QString& password)
    {
        remember(password);
        // The group comes from the client that adds the bearer token, since a vault login happens
        // inside a signed-in account; the marker check on the first reply confirms it.
        const VaultApi api = ApiClient::instance().vaultApi();
        // Only A out of these start values is sent. The private a and the password-derived x stay
        // here and are needed again once the service has answered with B and u, so the same start
        // object has to serve both steps.
        const SrpStartValues start = srpStart(vault.salt, password, vault.salt);
        auto init =
            await(api.postVaultLoginInit(vault.id, VaultLoginInitRequest::fromUpdates([&](auto& b) {
                                             b.setVaultId(vault.id).setUsername(seal(vault.salt)).setA(seal(start.A));
                                         })));
        EXPECT_TRUE(init) << errorText(init).toStdString();
        // The order of these tests lets each one guard the next dereference. A failed call has
        // already been reported above, while a non-zero code leaves with "" and no failed check,
        // because a refusal may be what the test wants.
        if (!init || !init->data || init->data->code() != 0 || !init->data->data())
            return {};
        EXPECT_EQ(init->request.path, u"/api/v1/vault/%1/login/init"_s.arg(vault.id));
        EXPECT_FALSE(init->request.headers.contains(u"Vault-Session-Id"_s));
        EXPECT_EQ(init->extra["secure"], kBearerMarker);
        // This refers into the reply rather than copying it, so init has to outlive the reads
        // below.
        const BuiltMap& values = *init->data->data();
        const QString salt = open(mapText(values, "salt"));
        const QString B = open(mapText(values, "B"));
        const QString u = open(mapText(values, "u"));
        // x was computed from the local salt before the service answered. If the service returned
        // another salt, the key and proof would be built from mismatched inputs, so the two are
        // compared before going on.
        EXPECT_EQ(salt, vault.salt);
        // The session key combines the service's B and u with the local a and x. The client proof
        // then binds the salt, both public values and that key, so a wrong password shows up as a
        // proof the service does not accept.
        const QString K = srpSessionKey(B, start.a, start.x, u);
        const QString M1 = srpClientProof(vault.salt, salt, start.A, B, K);
        remember(K);

        // The second step repeats A and adds the proof; the session key K itself stays local. A
        // must be the value sent in the first step, as the proof was calculated over it.
        auto verify = await(api.postVaultLoginVerify(vault.id, VaultLoginVerifyRequest::fromUpdates([&](auto& b) {
                                                         b.setDeviceId(seal(u"linux_endpoints"_s))
                                                             .setVaultId(vault.id)
                                                             .setUsername(seal(vault.salt))
                                                             .setA(seal(start.A))
                                                             .setClientProof(seal(M1));
                                                     })));
        EXPECT_TRUE(verify) << errorText(verify).toStdString();
        if (!verify || !verify->data)
            return {};
        EXPECT_EQ(verify->request.path, u"/api/v1/vault/%1/login/verify"_s.arg(vault.id));
        EXPECT_FALSE(verify->request.headers.contains(u"Vault-Session-Id"_s));
        // A wrong password arrives here as a successful HTTP reply with a non-zero code. Returning
        // "" without a failed check lets a test assert the refusal, as
        // VaultListCreateLoginRefreshAndDelete does with "Wrong#Pass1".
        if (verify->data->code() != 0) {
            // A refused proof carries no data map; the caller needs code 0 and the map.
            EXPECT_TRUE(!verify->data->data() || verify->data->data()->isEmpty());
            return {};
        }
        EXPECT_TRUE(verify->data->data());
        // The check above records a missing map but does not stop the function. The empty map used
        // in its place turns both lookups into "", so the run ends in failed checks instead of a
        // read of an empty optional.
        const BuiltMap values2 = verify->data->data().value_or(BuiltMap());
        const QString session = open(mapText(values2, "session_id"));
        // The proof works in both directions: the service must show that it reached the same K
        // from A and the client's proof. A mismatch fails the test even though a session id came
        // back.
        EXPECT_TRUE(checkServerProof(start.A, M1, open(mapText(values2, "server_proof")), K));
        return session;
    }

    OpenVault createAndOpen(const QString& name)
    {
        OpenVault vault;
        vault.salt = newVaultSalt();
        remember(vault.salt);
        const VaultApi api = ApiClient::instance().vaultApi();
        // The reply to the add call says only whether it worked and carries no id, so the new
        // vault is looked up by name in the list. Names must therefore be unique within the
        // account; with two equal names the last one listed would win.
        auto added = await(api.postVaultAdd(vaultCreate(name, vault.salt)));
        EXPECT_TRUE(added && added->data && added->data->data()) << errorText(added).toStdString();
        auto list = await(api.getVaultList());
        EXPECT_TRUE(list && list->data) << errorText(list).toStdString();
        if (list && list->data)
            for (const PasswordVaultOut& v : list->data->data())
                if (v.name() == name)
                    vault.id = v.id();
        // The id still has its initial 0 if the name was not listed. The login is tried all the
        // same, which is why callers assert on the session before they make vault calls.
        EXPECT_GT(vault.id, 0);
        vault.session = vaultLogin(vault, kMasterPassword);
        remember(vault.session);
        EXPECT_FALSE(vault.session.isEmpty());
        return vault;
    }

    // Only the value is sealed; name and type go out as plain text. The default id of 0 is used
    // for fields of a new item, while an update passes the id the service gave the existing field.
    PasswordItemFieldIn field(const QString& name, const QString& type, const QString& value, qint64 sortOrder,
                              qint64 fieldId = 0)
    {
        return PasswordItemFieldIn::fromUpdates([&](PasswordItemFieldInBuilder& b) {
            b.setFieldName(name)
                .setFieldType(type)
                .setFieldValue(seal(value))
                .setSortOrder(sortOrder)
                .setFieldId(fieldId);
        });
    }

    // Serves both creation and update, as both send the whole item. The vectors are taken by value
    // and moved into the lists, so the update lambda may use them once: a second run would find
    // them moved from.
    PasswordItemCreate item(const OpenVault& vault, const QString& name, std::vector<PasswordItemFieldIn> fields,
                            std::vector<QString> tags)
    {
        return PasswordItemCreate::fromUpdates([&](PasswordItemCreateBuilder& b) {
            b.setVaultId(vault.id)
                .setName(name)
                .setItemType(u"LOGIN"_s)
                .setRemark(u"工作邮箱"_s)
                .setFields(BuiltList<PasswordItemFieldIn>(std::move(fields)))
                .setTags(BuiltList<QString>(std::move(tags)));
        });
    }

    // The item as the detail call gives it; throws (failing the test) when the call fails.
    PasswordItemOut detail(qint64 itemId, const QString& session)
    {
        // Throwing spares the callers a check before they chain onto the result, as in
        // detail(...).fields()[1]. The item is returned by value because the reply holding it ends
        // with this function.
        auto reply = await(ApiClient::instance().passwordItemsApi().getPasswordItemDetail(itemId, session));
        if (!reply || !reply->data)
            throw std::runtime_error("item detail failed: " + errorText(reply).toStdString());
        EXPECT_EQ(reply->request.path, u"/api/v1/password_items/%1/detail"_s.arg(itemId));
        return reply->data->data();
    }

    // One body type serves the favorite call and the archive call; which state is changed depends
    // on the path it is posted to.
    static PasswordItemFavoriteIn flag(bool on)
    {
        return PasswordItemFavoriteIn::fromUpdates([&](PasswordItemFavoriteInBuilder& b) { b.setFavorite(on); });
    }

    // The interceptors saw no 401 or 403.
    void expectNoSessionEffects()
    {
        // The counters add up over the test, so one call at the end covers the requests before it.
        // Replies with status 404 or with a non-zero code may have occurred; they are not expected
        // to touch the session.
        EXPECT_EQ(hooks->signOuts, 0);
        EXPECT_EQ(hooks->locks, 0);
        EXPECT_TRUE(hooks->routes.isEmpty());
    }
};

// ---- user area ------------------------------------------------------------------------

TEST_F(EndpointsTest, SignUpAndSignInWithTheFormGrant)
{
    const TestAccount account = signUp();
    const UserApi api = authApiClient().userApi();

    // Each value is sealed once and kept, so that the form check below compares with the very text
    // that was sent.
    const QString sealedDevice = seal(account.deviceId);
    const QString sealedName = seal(account.deviceName);
    const QString sealedPassword = seal(account.password);
    const QString sealedPhone = seal(account.phone);
    // The arguments run device id, device name, password, phone, while the form puts the phone
    // under username, the device id under client_id and the device name under client_secret. All
    // four are strings, so a swap would compile; the full form comparison is what catches it.
    auto login = await(api.postUserLogin(sealedDevice, sealedName, sealedPassword, sealedPhone));
    ASSERT_TRUE(login) << errorText(login).toStdString();
    ASSERT_TRUE(login->data && login->data->data());
    EXPECT_EQ(login->data->code(), 0);
    // The device is the one used at sign-up, so no extra verification is asked for. The next test
    // signs in from an unknown device and gets true.
    EXPECT_EQ(login->data->data()->needVerify(), false);
    EXPECT_FALSE(open(login->data->data()->accessToken()).isEmpty());

    // The form went out in its order, grant_type first, with the form content type.
    const HttpRequest& sent = login->request;
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.path, u"/api/v1/user/login"_s);
    EXPECT_EQ(sent.contentType, u"application/x-www-form-urlencoded"_s);
    // get_if yields null when the body is of another kind, for example JSON, so the assertion has
    // to come before the dereference.
    const auto* form = std::get_if<FormFields>(&sent.body);
    ASSERT_TRUE(form);
    EXPECT_EQ(*form, (FormFields{{u"grant_type"_s, u"password"_s},
                                 {u"username"_s, sealedPhone},
                                 {u"password"_s, sealedPassword},
                                 {u"client_id"_s, sealedDevice},
                                 {u"client_secret"_s, sealedName}}));
    EXPECT_EQ(login->extra["secure"], ordered_json::array());
    EXPECT_FALSE(sent.headers.contains(u"Authorization"_s)) << "the sign-in client adds no token";
    EXPECT_FALSE(sent.headers.contains(u"Vault-Session-Id"_s));

    // A wrong password is a 404 that reaches the caller, and nothing else happens.
    auto wrong = await(api.postUserLogin(seal(account.deviceId), seal(account.deviceName), seal(u"Wrong0Pass1"_s),
                                         seal(account.phone)));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().kind, HttpErrorKind::badResponse);
    EXPECT_EQ(wrong.error().statusCode(), 404);
    expectNoSessionEffects();

    // A send-code refusal comes back as data false with the service's message. Which phones
    // a service refuses is its own policy.
    if (!controls())
        GTEST_SKIP() << TAMSORA_STANDIN_POLICY_TEXT;
    auto refused = await(api.postUserSendCode(
        SendCodeRequest::fromUpdates([&](SendCodeRequestBuilder& b) { b.setPhone(seal(u"12"_s)); })));
    ASSERT_TRUE(refused) << errorText(refused).toStdString();
    ASSERT_TRUE(refused->data);
    EXPECT_FALSE(refused->data->data());
    EXPECT_FALSE(refused->data->message().isEmpty());
    EXPECT_EQ(refused->extra["secure"], ordered_json::array());
}

TEST_F(EndpointsTest, NewDeviceVerificationDevicesInfoAndDeviceSignOut)
{
    const TestAccount account = signUp();
    // Built from the account's own device id with a prefix, so it differs from that id and the
    // service meets it as a new device.
    const QString otherDevice = u"linux_other_"_s + account.deviceId;
    const UserApi auth = authApiClient().userApi();

    auto login =
        await(auth.postUserLogin(seal(otherDevice), seal(u"Other PC"_s), seal(account.password), seal(account.phone)));
    ASSERT_TRUE(login && login->data && login->data->data()) << errorText(login).toStdString();
    EXPECT_EQ(login->data->data()->needVerify(), true);
    // The token of an unverified sign-in stands for a pending login. It is handed back together
    // with the SMS code, and the same one is used for the wrong and the right attempt, so a wrong
    // code must not use it up.
    const QString pending = open(login->data->data()->accessToken());

    auto verifyWith = [&](const QString& code) {
        return await(auth.postUserVerifyToken(VerifyTokenRequest::fromUpdates([&](VerifyTokenRequestBuilder& b) {
            b.setDeviceId(seal(otherDevice)).setCode(seal(code)).setAccessToken(seal(pending));
        })));
    };
    ASSERT_TRUE(sendCode(account.phone));
    QString wrongCode = TestService::get().smsCode();
    // Changes the last digit so that the code keeps its length but cannot match: a final 1 becomes
    // 2, and any other ending becomes 1. A fixed wrong code could by chance equal the real one.
    wrongCode[wrongCode.size() - 1] = wrongCode.endsWith(u'1') ? u'2' : u'1';
    auto wrong = verifyWith(wrongCode);
    ASSERT_TRUE(wrong && wrong->data) << errorText(wrong).toStdString();
    EXPECT_NE(wrong->data->code(), 0);
    EXPECT_FALSE(wrong->data->data()) << "no sign-in data with a wrong code";
    auto right = verifyWith(TestService::get().smsCode());
    ASSERT_TRUE(right && right->data) << errorText(right).toStdString();
    EXPECT_EQ(right->data->code(), 0);
    ASSERT_TRUE(right->data->data());
    EXPECT_EQ(right->data->data()->needVerify(), false);
    EXPECT_EQ(right->request.path, u"/api/v1/user/verify_token"_s);

    // The calls of the signed-in user go through the client that adds the bearer token.
    const UserApi user = ApiClient::instance().userApi();
    auto info = await(user.getUserInfo());
    ASSERT_TRUE(info && info->data) << errorText(info).toStdString();
    EXPECT_EQ(info->data->code(), 0);
    EXPECT_EQ(open(info->data->data().phone()), account.phone);
    EXPECT_EQ(info->request.headers.value(u"Authorization"_s), u"Bearer "_s + account.token);
    EXPECT_EQ(info->extra["secure"], kBearerMarker);

    auto devices = await(user.getUserDevices());
    ASSERT_TRUE(devices && devices->data) << errorText(devices).toStdString();
    EXPECT_EQ(devices->data->code(), 0);
    // The order of the list is not part of what is tested, so both sides are sorted before
    // comparing. Device ids come back as plain text, unlike the phone, which has to be opened.
    QStringList ids;
    for (const UserDeviceInfo& d : devices->data->data())
        ids << d.deviceId();
    ids.sort();
    QStringList expected{account.deviceId, otherDevice};
    expected.sort();
    EXPECT_EQ(ids, expected);

    auto logoutDevice = [&] {
        return await(user.postUserLogoutDevice(LogoutDeviceRequest::fromUpdates(
            [&](LogoutDeviceRequestBuilder& b) { b.setDeviceId(seal(otherDevice)); })));
    };
    auto out = logoutDevice();
    ASSERT_TRUE(out && out->data) << errorText(out).toStdString();
    EXPECT_EQ(out->data->code(), 0);
    EXPECT_TRUE(out->data->data());
    EXPECT_EQ(out->extra["secure"], kBearerMarker);
    // Once gone, the device cannot be signed out again: code and data both say so.
    auto again = logoutDevice();
    ASSERT_TRUE(again && again->data) << errorText(again).toStdString();
    // Success for the caller means code 0 and data true together. The check accepts a refusal
    // through either of them.
    EXPECT_FALSE(again->data->code() == 0 && again->data->data());
    expectNoSessionEffects();
}

TEST_F(EndpointsTest, PasswordResetAndChangeWithTheCallsOwnBearerToken)
{
    const TestAccount account = signUp();
    const UserApi auth = authApiClient().userApi();
    // The upper bound is exclusive, so the suffix runs from 100 to 998 and always has three
    // digits. The result looks like "Reset0Pass417".
    const QString resetPassword = u"Reset0Pass"_s + QString::number(QRandomGenerator::global()->bounded(100, 999));
    remember(resetPassword);

    // The reset goes through the client that adds no token, because a user who forgot the password
    // cannot be signed in; the phone and the SMS code identify the account.
    auto resetWith = [&](const QString& code) {
        return await(auth.postUserResetPassword(ResetPasswordRequest::fromUpdates([&](ResetPasswordRequestBuilder& b) {
            b.setPhone(seal(account.phone)).setCode(seal(code)).setNewPassword(seal(resetPassword));
        })));
    };
    ASSERT_TRUE(sendCode(account.phone));
    QString wrongCode = TestService::get().smsCode();
    // Changes the first digit to 9, or to 8 if it already was 9, so the code is sure to be wrong.
    // The real code must still work in the next call, after this failed attempt.
    wrongCode[0] = wrongCode.startsWith(u'9') ? u'8' : u'9';
    auto refused = resetWith(wrongCode);
    ASSERT_TRUE(refused && refused->data) << errorText(refused).toStdString();
    EXPECT_FALSE(refused->data->data());
    auto reset = resetWith(TestService::get().smsCode());
    ASSERT_TRUE(reset && reset->data) << errorText(reset).toStdString();
    EXPECT_TRUE(reset->data->data());

    const QString changed = u"Other0Pass"_s + QString::number(QRandomGenerator::global()->bounded(100, 999));
    remember(changed);
    auto changeFrom = [&](const QString& current, const QString& next) {
        return await(ApiClient::instance().userApi().postUserChangePassword(ChangePasswordRequest::fromUpdates(
            [&](ChangePasswordRequestBuilder& b) { b.setOldPassword(seal(current)).setNewPassword(seal(next)); })));
    };
    // A wrong current password: the 401 reaches the caller and signs no one out, even though
    // the group was taken from the client that handles 401s.
    auto wrongCurrent = changeFrom(account.password, changed);
    ASSERT_FALSE(wrongCurrent);
    EXPECT_EQ(wrongCurrent.error().statusCode(), 401);
    EXPECT_EQ(wrongCurrent.error().request.headers.value(u"Authorization"_s), u"Bearer "_s + account.token);
    expectNoSessionEffects();
    // An unchanged token is the second sign that no sign-out happened. The next change request
    // relies on it, as it must carry the same bearer token.
    EXPECT_EQ(hooks->token, account.token);

    auto ok = changeFrom(resetPassword, changed);
    ASSERT_TRUE(ok && ok->data) << errorText(ok).toStdString();
    EXPECT_TRUE(ok->data->data());
    EXPECT_EQ(ok->request.path, u"/api/v1/user/change_password"_s);
    EXPECT_EQ(ok->request.headers.value(u"Authorization"_s), u"Bearer "_s + account.token);
    EXPECT_EQ(ok->extra["secure"], kBearerMarker);

    // Signing in with the new password shows that the change was stored and not merely
    // acknowledged.
    auto login =
        await(auth.postUserLogin(seal(account.deviceId), seal(account.deviceName), seal(changed), seal(account.phone)));
    ASSERT_TRUE(login && login->data) << errorText(login).toStdString();
    EXPECT_EQ(login->data->code(), 0);
}

TEST_F(EndpointsTest, HuaweiSignInMakesAFreshClientForEachAttempt)
{
    const UserApi api = authApiClient().userApi();
    // Two rounds are needed because a client shared between attempts would look right on the first
    // one. The random code makes the attempts differ from each other.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const QString code = u"hw-auth-code-"_s + QString::number(QRandomGenerator::global()->generate64(), 16);
        auto reply = await(api.postUserHuaweiLogin(HuaweiLoginRequest::fromUpdates([&](HuaweiLoginRequestBuilder& b) {
            b.setAuthorizationCode(seal(code))
                .setDeviceId(seal(u"ohos_endpoints"_s))
                .setDeviceName(seal(u"HarmonyOS"_s));
        })));
        // A service may refuse the made-up code, so the request is taken from the reply or from
        // the error, whichever exists. The checks on what was sent then hold in both cases.
        const HttpRequest& sent = reply ? reply->request : reply.error().request;
        EXPECT_EQ(sent.contentType, u"application/json"_s);
        // Its own logging interceptor ran: the request got the 20 s time-outs.
        EXPECT_EQ(sent.connectTimeout, 20s);
        EXPECT_EQ(sent.receiveTimeout, 20s);
        // The stand-in takes any made-up authorization code; another service need not.
        if (controls()) {
            ASSERT_TRUE(reply && reply->data) << errorText(reply).toStdString();
            EXPECT_EQ(reply->data->code(), 0);
            ASSERT_TRUE(reply->data->data());
            EXPECT_FALSE(open(reply->data->data()->accessToken()).isEmpty());
        }
    }
    // One log line per attempt is expected. If the second attempt reused the client and added its
    // logging interceptor again, that request would be logged twice and the count would be 3.
    int requests = 0;
    for (const QString& line : log.lines())
        requests += line.contains(u"🌐 请求: POST /api/v1/user/huawei/login"_s) ? 1 : 0;
    EXPECT_EQ(requests, 2);
    if (!controls())
        GTEST_SKIP() << TAMSORA_STANDIN_POLICY_TEXT;
}

// ---- vault area -----------------------------------------------------------------------

TEST_F(EndpointsTest, VaultListCreateLoginRefreshAndDelete)
{
    signUp();
    const VaultApi api = ApiClient::instance().vaultApi();

    auto empty = await(api.getVaultList());
    ASSERT_TRUE(empty && empty->data) << errorText(empty).toStdString();
    EXPECT_EQ(empty->data->code(), 0);
    EXPECT_TRUE(empty->data->data().isEmpty());
    EXPECT_FALSE(empty->request.headers.contains(u"Vault-Session-Id"_s));
    EXPECT_EQ(empty->extra["secure"], kBearerMarker);

    const QString name = u"个人"_s;
    const OpenVault vault = createAndOpen(name);
    ASSERT_FALSE(vault.session.isEmpty());

    // A second vault of the same name is refused with data false.
    auto duplicate = await(api.postVaultAdd(vaultCreate(name, newVaultSalt())));
    ASSERT_TRUE(duplicate && duplicate->data) << errorText(duplicate).toStdString();
    EXPECT_FALSE(duplicate->data->data());
    EXPECT_FALSE(duplicate->data->message().isEmpty());

    auto listed = await(api.getVaultList());
    ASSERT_TRUE(listed && listed->data);
    // Still one entry, so the refused vault was not stored; the salt check below shows that the
    // entry is the first vault. The assertion also guards the index 0.
    ASSERT_EQ(listed->data->data().size(), 1);
    EXPECT_EQ(open(listed->data->data()[0].salt()), vault.salt);
    EXPECT_EQ(open(listed->data->data()[0].verifyPwd()), u"check-"_s + name);

    // A wrong master password: the proof is refused in the reply, not by a status.
    EXPECT_TRUE(vaultLogin(vault, u"Wrong#Pass1"_s).isEmpty());

    // Uses the session from the first login, which must have survived the refused login just
    // above.
    auto refreshed = await(api.postVaultRefreshSession(vault.session));
    ASSERT_TRUE(refreshed && refreshed->data) << errorText(refreshed).toStdString();
    EXPECT_FALSE(refreshed->data->message().isEmpty());
    EXPECT_EQ(refreshed->data->code(), 0);
    EXPECT_EQ(refreshed->request.headers.value(u"Vault-Session-Id"_s), vault.session);
    EXPECT_FALSE(refreshed->request.hasBody());
    EXPECT_TRUE(refreshed->request.contentType.isEmpty());

    // Neither the path nor a body names a vault: the session header alone tells the service which
    // one to delete. That is why a valid session is required, and why this comes after the
    // refresh.
    auto deleted = await(api.putVaultDelete(vault.session));
    ASSERT_TRUE(deleted && deleted->data) << errorText(deleted).toStdString();
    EXPECT_EQ(deleted->data->code(), 0);
    EXPECT_EQ(deleted->data->data(), true);
    EXPECT_EQ(deleted->request.method, QByteArray("PUT"));
    EXPECT_EQ(deleted->request.headers.value(u"Vault-Session-Id"_s), vault.session);
    EXPECT_FALSE(deleted->request.hasBody());

    auto gone = await(api.getVaultList());
    ASSERT_TRUE(gone && gone->data);
    EXPECT_TRUE(gone->data->data().isEmpty());
    expectNoSessionEffects();
}

// ---- items and tags -------------------------------------------------------------------

TEST_F(EndpointsTest, ItemsFromCreationToDeletionAndTheirTags)
{
    signUp();
    const OpenVault vault = createAndOpen(u"工作"_s);
    ASSERT_FALSE(vault.session.isEmpty());
    const PasswordItemsApi items = ApiClient::instance().passwordItemsApi();
    const TagsApi tags = ApiClient::instance().tagsApi();

    auto noTags = await(tags.getTagList(vault.session));
    ASSERT_TRUE(noTags && noTags->data) << errorText(noTags).toStdString();
    // The data of a tag list is optional, so its presence is asserted before looking inside. An
    // account without tags gives a list with no entries rather than no list.
    ASSERT_TRUE(noTags->data->data());
    EXPECT_TRUE(noTags->data->data()->isEmpty());
    EXPECT_EQ(noTags->request.headers.value(u"Vault-Session-Id"_s), vault.session);
    EXPECT_EQ(noTags->extra["secure"], kBearerMarker);

    // A value full of "+", "/" and "=" must come back exactly.
    const QString password = u"a+b/c=d==+ 密码"_s;
    // The tag is not created by a call of its own; naming it in the item is enough, and the tag
    // list further down has to show it. Sort orders 0 and 1 put the password second, which the
    // index 1 used below depends on.
    auto created = await(items.postPasswordItemAdd(
        item(vault, u"邮箱"_s,
             {field(u"用户名"_s, u"USERNAME"_s, u"me@example.com"_s, 0), field(u"密码"_s, u"PASSWORD"_s, password, 1)},
             {u"工作"_s}),
        vault.session));
    ASSERT_TRUE(created && created->data) << errorText(created).toStdString();
    EXPECT_EQ(created->data->code(), 0);
    const qint64 itemId = created->data->data();
    EXPECT_GT(itemId, 0);
    EXPECT_EQ(created->request.contentType, u"application/json"_s);
    EXPECT_EQ(created->request.headers.value(u"Vault-Session-Id"_s), vault.session);

    auto list = await(items.getPasswordItemList(vault.session));
    ASSERT_TRUE(list && list->data) << errorText(list).toStdString();
    ASSERT_EQ(list->data->data().size(), 1);
    const PasswordItemOut& listed = list->data->data()[0];
    EXPECT_EQ(listed.id(), itemId);
    ASSERT_EQ(listed.fields().size(), 2);
    EXPECT_EQ(open(listed.fields()[1].fieldValue()), password);

    const PasswordItemOut before = detail(itemId, vault.session);
    EXPECT_EQ(before.name(), u"邮箱"_s);
    ASSERT_EQ(before.fields().size(), 2);
    // Sent back in the update so that the new value belongs to the existing field. The log check
    // below looks for one entry holding both the old and the new value.
    const qint64 passwordFieldId = before.fields()[1].id();

    // The update sends the whole item again, naming it only in its path.
    auto updated = await(items.putPasswordItemUpdate(
        itemId,
        item(vault, u"邮箱"_s,
             {field(u"用户名"_s, u"USERNAME"_s, u"me@example.com"_s, 0, before.fields()[0].id()),
              field(u"密码"_s, u"PASSWORD"_s, u"new-secret-2"_s, 1, passwordFieldId)},
             {u"工作"_s}),
        vault.session));
    ASSERT_TRUE(updated && updated->data) << errorText(updated).toStdString();
    EXPECT_EQ(updated->data->code(), 0);
    EXPECT_TRUE(updated->data->data());
    EXPECT_EQ(updated->request.method, QByteArray("PUT"));
    EXPECT_EQ(updated->request.path, u"/api/v1/password_items/%1/update"_s.arg(itemId));
    EXPECT_EQ(open(detail(itemId, vault.session).fields()[1].fieldValue()), u"new-secret-2"_s);

    // An update the service refuses says so in its data (the stand-in refuses an empty name;
    // that is its own policy).
    if (controls()) {
        // The refusal arrives in a normal reply, so the call itself must succeed and only code and
        // data together tell the caller that nothing was accepted.
        auto refused = await(items.putPasswordItemUpdate(itemId, item(vault, QString(), {}, {}), vault.session));
        ASSERT_TRUE(refused && refused->data) << errorText(refused).toStdString();
        EXPECT_FALSE(refused->data->code() == 0 && refused->data->data());
    }

    auto favorite = await(items.postPasswordItemFavorite(itemId, flag(true), vault.session));
    ASSERT_TRUE(favorite && favorite->data) << errorText(favorite).toStdString();
    EXPECT_EQ(favorite->data->code(), 0);
    EXPECT_EQ(favorite->data->data(), true);
    EXPECT_EQ(favorite->request.path, u"/api/v1/password_items/%1/favorite"_s.arg(itemId));
    EXPECT_TRUE(detail(itemId, vault.session).favorite());

    // Archiving and restoring both travel under "favorite" to the archive path.
    for (bool archived : {true, false}) {
        auto archive = await(items.postPasswordItemArchive(itemId, flag(archived), vault.session));
        ASSERT_TRUE(archive && archive->data) << errorText(archive).toStdString();
        // True in both rounds: the data reports that the call worked, not the new state. The state
        // is read from the detail call instead, which gives false after the restore.
        EXPECT_EQ(archive->data->data(), true);
        EXPECT_EQ(archive->request.path, u"/api/v1/password_items/%1/archive"_s.arg(itemId));
        EXPECT_EQ(std::get<ordered_json>(archive->request.body), (ordered_json{{"favorite", archived}}));
        EXPECT_EQ(detail(itemId, vault.session).archive(), archived);
    }

    auto logs = await(items.getPasswordItemLogs(itemId, vault.session));
    ASSERT_TRUE(logs && logs->data) << errorText(logs).toStdString();
    EXPECT_EQ(logs->request.path, u"/api/v1/password_items/%1/logs"_s.arg(itemId));
    bool sawPasswordChange = false;
    // Entries may lack an old or a new value, so both optionals are tested before they are opened.
    // One matching entry is enough; neither its position nor the number of other entries matters.
    for (const PasswordItemLogOut& entry : logs->data->data()) {
        if (entry.optFieldOldValue() && entry.optFieldNewValue() && open(*entry.optFieldOldValue()) == password
            && open(*entry.optFieldNewValue()) == u"new-secret-2"_s)
            sawPasswordChange = true;
    }
    EXPECT_TRUE(sawPasswordChange);

    auto tagged = await(tags.getTagList(vault.session));
    ASSERT_TRUE(tagged && tagged->data && tagged->data->data()) << errorText(tagged).toStdString();
    ASSERT_EQ(tagged->data->data()->size(), 1);
    EXPECT_EQ(tagged->data->data()->at(0).name(), u"工作"_s);

    auto deleted = await(items.deletePasswordItem(itemId, vault.session));
    ASSERT_TRUE(deleted && deleted->data) << errorText(deleted).toStdString();
    EXPECT_EQ(deleted->data->code(), 0);
    EXPECT_EQ(deleted->data->data(), true);
    EXPECT_EQ(deleted->request.method, QByteArray("DELETE"));
    EXPECT_EQ(deleted->request.path, u"/api/v1/password_items/%1/delete"_s.arg(itemId));
    // Called directly and not through detail(), which would throw on the 404 expected here.
    auto missing = await(items.getPasswordItemDetail(itemId, vault.session));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().statusCode(), 404);
    expectNoSessionEffects();
    if (!controls())
        GTEST_SKIP() << TAMSORA_STANDIN_POLICY_TEXT;
}

TEST_F(EndpointsTest, WithNoVaultOpenTheVaultCallsSendAnEmptySession)
{
    signUp();
    // An account is signed in but no vault is open, so these calls pass an empty session. The
    // header must still be sent, with an empty value, and the service answers with 403.
    auto tags = await(ApiClient::instance().tagsApi().getTagList(QString()));
    auto items = await(ApiClient::instance().passwordItemsApi().getPasswordItemList(QString()));
    // Pointers let one loop check both errors. A call that unexpectedly succeeded gives null,
    // which the first assertion reports before anything is dereferenced.
    for (const HttpClientError* error : {tags ? nullptr : &tags.error(), items ? nullptr : &items.error()}) {
        ASSERT_TRUE(error) << "the service refuses an empty session";
        EXPECT_EQ(error->statusCode(), 403);
        // value() returns an empty string for an absent header too, so the comparison below would
        // not notice a header that was left out.
        ASSERT_TRUE(error->request.headers.contains(u"Vault-Session-Id"_s));
        EXPECT_EQ(error->request.headers.value(u"Vault-Session-Id"_s), QString());
    }
    // The refusal locked the vault and went back to the vault gate.
    EXPECT_EQ(hooks->locks, 2);
    // Two refusals lock twice, yet the route is recorded once: the second 403 does not navigate to
    // the gate again. Nor does a 403 end the user's sign-in, as a 401 may.
    EXPECT_EQ(hooks->routes, QStringList{u"/vault"_s});
    EXPECT_EQ(hooks->signOuts, 0);
}

// Replies that reach the caller as replies although their caller must not count them as
// success; made with the stand-in's failure controls.
TEST_F(EndpointsTest, RepliesTheirCallersCountAsFailures)
{
    // Has to come first, as the next line dereferences controls(), which is null for a service
    // without failure controls.
    TAMSORA_NEEDS_CONTROLS();
    StandinProcess& standin = *controls();
    signUp();
    const OpenVault vault = createAndOpen(u"控制"_s);
    const PasswordItemsApi items = ApiClient::instance().passwordItemsApi();
    auto created = await(items.postPasswordItemAdd(item(vault, u"n"_s, {}, {}), vault.session));
    ASSERT_TRUE(created && created->data);
    const qint64 itemId = created->data->data();

    // Code 0 without data: the delete reads as data false.
    ASSERT_TRUE(
        standin.fail({{"path", "/api/v1/password_items/{id}/delete"}, {"status", 200}, {"code", 0}, {"times", 1}}));
    auto deleted = await(items.deletePasswordItem(itemId, vault.session));
    ASSERT_TRUE(deleted && deleted->data) << errorText(deleted).toStdString();
    EXPECT_EQ(deleted->data->code(), 0);
    // Judging by the code alone, a caller would take this reply for a success; the data has to be
    // looked at as well.
    EXPECT_EQ(deleted->data->data(), false);

    // A tag list without data is an empty list, not an absent one.
    ASSERT_TRUE(standin.fail({{"path", "/api/v1/tags/list"}, {"status", 200}, {"code", 0}, {"times", 1}}));
    auto tags = await(ApiClient::instance().tagsApi().getTagList(vault.session));
    ASSERT_TRUE(tags && tags->data) << errorText(tags).toStdString();
    ASSERT_TRUE(tags->data->data());
    EXPECT_TRUE(tags->data->data()->isEmpty());

    // A non-zero code keeps the reply's shape; the code is there for the caller to judge.
    ASSERT_TRUE(standin.fail({{"path", "/api/v1/password_items/list"}, {"code", 7}, {"message", "忙"}, {"times", 1}}));
    auto list = await(items.getPasswordItemList(vault.session));
    ASSERT_TRUE(list && list->data) << errorText(list).toStdString();
    EXPECT_EQ(list->data->code(), 7);
    EXPECT_EQ(list->data->message(), u"忙"_s);
    EXPECT_TRUE(list->data->data().isEmpty());

    ASSERT_TRUE(
        standin.fail({{"path", "/api/v1/user/huawei/login"}, {"code", 7}, {"message", "授权失败"}, {"times", 1}}));
    auto huawei = await(authApiClient().userApi().postUserHuaweiLogin(HuaweiLoginRequest::fromUpdates([&](auto& b) {
        b.setAuthorizationCode(seal(u"hw-refused-1"_s))
            .setDeviceId(seal(u"ohos_1"_s))
            .setDeviceName(seal(u"HarmonyOS"_s));
    })));
    ASSERT_TRUE(huawei && huawei->data) << errorText(huawei).toStdString();
    EXPECT_EQ(huawei->data->code(), 7);
    // For this sign-in, absent data stays absent, unlike the tag list above, which turns it into
    // an empty list. Callers must test it before reading a token.
    EXPECT_FALSE(huawei->data->data());

    // A session the service lost: the refresh answers with the message its caller compares.
    ASSERT_TRUE(standin.forgetSessions(vault.id));
    auto refreshed = await(ApiClient::instance().vaultApi().postVaultRefreshSession(vault.session));
    ASSERT_TRUE(refreshed && refreshed->data) << errorText(refreshed).toStdString();
    // The lost session is reported through the code and message of a normal reply and not by a
    // 403. The vault is therefore not locked by the interceptors, and the caller has to react; a
    // change to the message text would break its comparison.
    EXPECT_NE(refreshed->data->code(), 0);
    EXPECT_EQ(refreshed->data->message(), u"会话不存在或已过期"_s);
    expectNoSessionEffects();
}

}  // namespace
