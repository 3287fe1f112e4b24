#include "Classes/Sharing/ServiceAddress.h"
#include "Classes/Sharing/WebDAVAdapter.h"
#include "Classes/Sharing/WebDAVService.h"
#include "Tests/Classes/OwnServices/ServicesFixture.h"

#include <QSet>
#include <QUuid>

namespace {

class WebDAVTest : public ServicesFixture
{
protected:
    WebDAVTest()
    {
        settings.address = server.address(QStringLiteral("/cloud"));
        settings.user = QStringLiteral("änn");
        settings.folder = QStringLiteral("Shared/By Zelto");
        secrets->entries = {{WebDAVSettings::serviceOfSecrets, settings.account(), "pass"}};
        for (const QString &each : {root, root + "/Shared/", root + "/Shared/By%20Zelto/", own}) {
            server.setHandler(each, forMe({.status = 201}));
        }
        server.setHandler(own + "Pic%20%231%3F.png", forMe({.status = 201}));
        server.setHandler(shares, forMe(json(R"({"ocs": {"meta": {"status": "ok", "statuscode": 200},
                                                 "data": {"url": "https://example.org/s/abc"}}})")));
    }
    static LocalHTTPServer::Handler forMe(const Answer &answer)
    {
        return [answer](const Request &asked) {
            return asked.headers.value("authorization") == "Basic " + QByteArray("änn:pass").toBase64()
                       ? answer
                       : Answer{.status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"cloud\""}}};
        };
    }
    std::shared_ptr<CloudAdapter> make()
    {
        return std::make_shared<WebDAVAdapter>(path(), QStringLiteral("Pic #1?"), QStringLiteral("ID"), this, settings);
    }
    std::optional<ZQError> connectTo(const QByteArray &password)
    {
        WebDAVCheck check;
        std::optional<ZQError> end;
        check.connectTo(settings, password, [&](const ZQError &problem) { end = problem; });
        zqRunMainLoopUntil([&] { return end.has_value(); });
        keys += WebDAVSettings::keys();
        return end;
    }
    static ZQError disconnect()
    {
        std::optional<ZQError> end;
        WebDAVCheck::disconnect([&](const ZQError &problem) { end = problem; });
        zqRunMainLoopUntil([&] { return end.has_value(); });
        return *end;
    }

    const QString root = QStringLiteral("/cloud/remote.php/dav/files/%C3%A4nn");
    const QString own = root + QStringLiteral("/Shared/By%20Zelto/ID/");
    const QString shares = QStringLiteral("/cloud/ocs/v2.php/apps/files_sharing/api/v1/shares");
    WebDAVSettings settings;
};

TEST_F(WebDAVTest, AFileGoesIntoANewFolderAndTheServerMakesALink)
{
    run(make());
    EXPECT_EQ(link, QStringLiteral("https://example.org/s/abc")) << problem();
    EXPECT_EQ(progress, 1);
    QList<Request> let;
    for (const Request &each : server.requests()) {
        if (each.headers.contains("authorization")) {
            let.append(each);
        }
    }
    ASSERT_EQ(let.size(), 5);
    EXPECT_EQ(let.at(0).method + ' ' + let.at(0).target.toUtf8(), "MKCOL " + root.toUtf8() + "/Shared/");
    EXPECT_EQ(let.at(2).target, own);
    EXPECT_EQ(let.at(3).method, QByteArray("PUT"));
    EXPECT_EQ(let.at(3).target, own + "Pic%20%231%3F.png");
    EXPECT_EQ(let.at(3).headers.value("if-none-match"), QByteArray("*"));
    EXPECT_EQ(let.at(3).body, contents);
    EXPECT_EQ(let.at(4).method + ' ' + let.at(4).target.toUtf8(), "POST " + shares.toUtf8() + "?format=json");
    EXPECT_EQ(let.at(4).headers.value("ocs-apirequest"), QByteArray("true"));
    EXPECT_EQ(let.at(4).body,
              QByteArray("path=%2FShared%2FBy%20Zelto%2FID%2FPic%20%231%3F.png&shareType=3&permissions=1"));
}

TEST_F(WebDAVTest, TheAddressMayNameAFolderOfTheUser)
{
    settings.address = server.address(root + "/Shared");
    settings.folder = QStringLiteral("By Zelto");
    run(make());
    EXPECT_EQ(link, QStringLiteral("https://example.org/s/abc")) << problem();
    EXPECT_TRUE(server.requests().last().body.startsWith("path=%2FShared%2FBy%20Zelto%2FID%2F"));
}

TEST_F(WebDAVTest, APlainServerGivesTheAddressAtWhichThePublicReads)
{
    settings.publicAddress = QStringLiteral("https://pub.example.org/z/");
    settings.address = server.address(root);
    run(make());
    EXPECT_EQ(link, QStringLiteral("https://pub.example.org/z/ID/Pic%20%231%3F.png")) << problem();
    EXPECT_EQ(server.countOfRequestsFor(shares), 0);
}

TEST_F(WebDAVTest, ACancelledUploadTakesItsFolderBackAndNothingElse)
{
    const QString earlyID = QStringLiteral("5d1f6a52-0c58-4d0f-8a2f-1f0f7f3c9b21");
    const auto folderOf = [this](const QString &ID) {
        return QString(root + QStringLiteral("/Shared/By%20Zelto/") + ID + u'/');
    };
    const QString folderOfIts = folderOf(uploadID);
    server.setHandler(folderOfIts, forMe({.status = 201}));
    server.setHandler(folderOf(earlyID), forMe({.status = 201}));
    const auto makeWith = [this](const QString &ID) {
        return std::make_shared<WebDAVAdapter>(path(), QStringLiteral("a"), ID, this, settings);
    };
    const auto removals = [this] {
        QList<QByteArray> all = targets();
        all.removeIf([](const QByteArray &each) { return !each.startsWith("DELETE "); });
        return all;
    };
    // Before the folder is known to be ours, and one that is no upload's, stay.
    const auto early = makeWith(earlyID);
    server.setHandler(root + "/Shared/", [early](const Request &) {
        early->cancel();
        return Answer{.status = 201};
    });
    run(early);
    server.setHandler(root + "/Shared/", forMe({.status = 201}));
    const auto other = makeWith(QStringLiteral("ID"));
    server.setHandler(own + "a.png", [other](const Request &) {
        other->cancel();
        return Answer{.status = 201};
    });
    run(other);

    const auto late = makeWith(uploadID);
    server.setHandler(folderOfIts + "a.png", [late](const Request &) {
        late->cancel();
        return Answer{.status = 201};
    });
    run(late);
    EXPECT_FALSE(error) << problem();
    zqRunMainLoopUntil([&] { return !removals().isEmpty(); });
    const QByteArray removal = "DELETE " + folderOfIts.toUtf8();
    for (const QByteArray &each : removals()) { // once more with the password, where the server asked for it first
        EXPECT_EQ(each, removal);
    }
}

TEST_F(WebDAVTest, AFailedUploadTakesItsFolderBackUnlessTheFileArrived)
{
    const struct
    {
        bool isOfFile; // else of the link
        Answer answer;
        bool isRemoved;
    } cases[] = {
        {true, {.status = 412}, false},  // what is in it is somebody else's
        {false, {.status = 404}, false}, // the person is told that it is there
        {true, {.status = 500}, true},   {true, {.endsBeforeHead = true}, true}, {false, {.status = 500}, true},
    };
    QSet<QString> expected;
    const auto removed = [this] {
        QSet<QString> folders;
        for (const Request &each : server.requests()) {
            if (each.method == "DELETE") {
                folders.insert(each.target);
            }
        }
        return folders;
    };
    for (const auto &each : cases) {
        const QString ID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString folderOfIts = root + QStringLiteral("/Shared/By%20Zelto/") + ID + u'/';
        server.setHandler(folderOfIts, forMe({.status = 201}));
        server.setHandler(folderOfIts + "a.png", forMe({.status = 201}));
        server.setHandler(each.isOfFile ? folderOfIts + "a.png" : shares, forMe(each.answer));
        run(std::make_shared<WebDAVAdapter>(path(), QStringLiteral("a"), ID, this, settings));
        ASSERT_TRUE(error) << each.answer.status;
        if (each.isRemoved) {
            expected.insert(folderOfIts);
            zqRunMainLoopUntil([&] { return removed().contains(folderOfIts); });
        }
    }
    EXPECT_EQ(removed(), expected);
}

TEST_F(WebDAVTest, FailuresSayWhatToDo)
{
    const QString file = own + QStringLiteral("Pic%20%231%3F.png");
    const struct
    {
        QString at;
        Answer answer;
        const char *says;
    } cases[] = {
        {root + "/Shared/", {.status = 409}, "address"},
        {own, {.status = 405}, "address"}, // somebody else's
        {file, {.status = 412}, "already"},
        {file, {.status = 507}, "full"},
        {file, Answer::redirect("/elsewhere"), ""},
        {file, {.endsBeforeHead = true}, ""},
        {shares,
         json(R"({"ocs": {"meta": {"status": "failure", "message": "Public upload disabled"}, "data": []}})", 403),
         "Public upload disabled"},
        {shares, {.status = 404}, "public address"},
        {shares, json("<html>"), "public address"},
        {shares, json(R"({"ocs": {"meta": {"status": "ok"}, "data": {"url": "file:///etc/passwd"}}})"),
         "public address"},
    };
    for (const auto &each : cases) {
        server.setHandler(own, forMe({.status = 201}));
        server.setHandler(file, forMe({.status = 201}));
        server.setHandler(root + "/Shared/", forMe({.status = 405})); // it is there
        server.setHandler(each.at, forMe(each.answer));
        run(make());
        ASSERT_TRUE(error) << each.at.toStdString();
        EXPECT_EQ(error->domain, UploadProblem::errorDomain);
        EXPECT_NE(problem().find(each.says), std::string::npos) << each.at.toStdString() << ": " << problem();
    }
    secrets->entries.first().password = "wrong";
    run(make());
    EXPECT_NE(problem().find("app password"), std::string::npos) << problem();
}

TEST_F(WebDAVTest, APasswordIsKeptForTheServerThatTookItAndForNoOther)
{
    secrets->entries.first().account = QStringLiteral("old@elsewhere:443");
    server.setHandler(root + "/", forMe({.status = 207}));
    EXPECT_FALSE(connectTo("wrong")->isNull());
    EXPECT_EQ(secrets->entries.size(), 1);
    EXPECT_FALSE(WebDAVService().isReady());
    EXPECT_TRUE(connectTo("pass")->isNull());
    EXPECT_TRUE(WebDAVService().isReady());
    ASSERT_EQ(secrets->entries.size(), 1);
    EXPECT_EQ(secrets->entries.first().account, QStringLiteral("änn@127.0.0.1:%1").arg(server.port()));

    defaults.setObjectForKey(QStringLiteral("https://other.example.org"), WebDAVSettings::addressKey);
    EXPECT_FALSE(WebDAVService().isReady());
    secrets->failure = ZQError::with(SecretStore::errorDomain, SecretStore::Denied, QStringLiteral("locked"));
    EXPECT_EQ(disconnect().code, SecretStore::Denied);
    EXPECT_FALSE(defaults.stringForKey(WebDAVSettings::userKey).isEmpty()) << "it can be disconnected again";
    secrets->failure = {};
    EXPECT_TRUE(disconnect().isNull());
    EXPECT_TRUE(secrets->entries.isEmpty());
    EXPECT_TRUE(defaults.stringForKey(WebDAVSettings::userKey).isEmpty());

    EXPECT_TRUE(connectTo("pass")->isNull());
    secrets->failure = ZQError::with(SecretStore::errorDomain, SecretStore::Unavailable, QStringLiteral("none"));
    EXPECT_EQ(disconnect().code, SecretStore::LeftBehind);
    EXPECT_TRUE(secrets->entries.isEmpty()) << "no account without a keyring that could ever give it up";
    EXPECT_TRUE(defaults.stringForKey(WebDAVSettings::userKey).isEmpty());
}

TEST_F(WebDAVTest, WhatIsCancelledWhileTheKeyringAsksIsNotKept)
{
    server.setHandler(root + "/", forMe({.status = 207}));
    for (const bool isGone : {false, true}) {
        secrets->entries.clear();
        auto check = std::make_unique<WebDAVCheck>();
        bool isTold = false;
        check->connectTo(settings, ZQSecret(QByteArray("pass")), [&](const ZQError &) { isTold = true; });
        bool isAsked = false;
        secrets->onSet = [&] {
            isGone ? check.reset() : check->cancel();
            isAsked = true;
        };
        zqRunMainLoopUntil([&] { return isAsked; });
        EXPECT_TRUE(secrets->entries.isEmpty()) << isGone;
        EXPECT_FALSE(isTold) << isGone;
        EXPECT_FALSE(WebDAVService().isReady()) << isGone;
        EXPECT_TRUE(defaults.stringForKey(WebDAVSettings::addressKey).isEmpty()) << isGone;
    }
}

TEST_F(WebDAVTest, OnlyAddressesThatAreSafeAreTaken)
{
    const struct
    {
        const char *address;
        const char *taken; // null: refused
    } cases[] = {
        {"cloud.example.org", "https://cloud.example.org"},
        {" https://cloud.example.org/nc/ ", "https://cloud.example.org/nc"},
        {"http://localhost:8080", "http://localhost:8080"},
        {"http://192.168.1.2", "http://192.168.1.2"},
        {"http://cloud.example.org", nullptr},
        {"https://me:secret@cloud.example.org", nullptr},
        {"https://cloud.example.org?x", nullptr},
        {"ftp://cloud.example.org", nullptr},
        {"", nullptr},
        {"https://", nullptr},
    };
    for (const auto &each : cases) {
        ZQError problem;
        const auto taken = ServiceAddress::from(QString::fromLatin1(each.address), &problem);
        EXPECT_EQ(taken ? taken->toString().toStdString() : std::string(), each.taken ? each.taken : "")
            << each.address;
        EXPECT_EQ(problem.isNull(), taken.has_value()) << each.address;
        EXPECT_FALSE(problem.localizedDescription().contains(u"secret")) << each.address;
    }
    settings.folder = QStringLiteral("a/../b");
    EXPECT_FALSE(settings.addresses());
}

} // namespace
