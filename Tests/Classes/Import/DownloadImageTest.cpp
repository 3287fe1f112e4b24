// Images of web pages: what comes, what does not, and what a page must not reach.

#include "Classes/Application/Quit.h"
#include "Classes/Application/TemporaryArea.h"
#include "Classes/Import/DownloadImageOperation.h"
#include "Classes/Import/ImageAddress.h"
#include "Classes/Import/ImageDownloads.h"
#include "Classes/Import/ImageFetch.h"
#include "Kit/Network/ZQNetworkError.h"
#include "Kit/Operations/ZQMainThread.h"
#include "Tests/Classes/Import/ImportFixture.h"
#include "Tests/Support/LocalHTTPServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>

#include <atomic>

namespace {

using Answer = LocalHTTPServer::Answer;

class DownloadImageTest : public ImportFixture
{
protected:
    static QByteArray png()
    {
        static int number = 0;
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.setText(QStringLiteral("Number"), QString::number(++number)); // no two are the same
        QBuffer buffer;
        image.save(&buffer, "PNG");
        return buffer.data();
    }
    void servePicture(const char *path, const QByteArray &type = "image/png")
    {
        server.setAnswer(QString::fromLatin1(path), Answer::with(type, png()));
    }
    std::shared_ptr<DownloadImageOperation> download(const QStringList &images, const QString &importAll = {})
    {
        const auto operation = ImageDownloads::sharedImageDownloads().start(
            {.pageTitle = QStringLiteral("Página"), .pageUrl = page, .images = images, .importAll = importAll});
        zqRunMainLoopUntil([&] {
            return operation->isFinished() && !ImageDownloads::sharedImageDownloads().isDownloading() &&
                   delegate->backgroundOperationQueue().operationCount() == 0;
        });
        zqRunMainLoopFor(std::chrono::milliseconds(1)); // what is told at the end
        return operation;
    }
    QStringList projectTitles() const
    {
        QStringList found;
        for (const auto &child : projectsLabel()->orderedChildren()) {
            found.append(child->title());
        }
        return found;
    }
    static QSet<QString> temporaryFolders()
    {
        const QStringList names = QDir(TemporaryArea::folder()).entryList({QStringLiteral("t.*")}, QDir::Dirs);
        return {names.begin(), names.end()};
    }

    LocalHTTPServer server;
    QString page = server.address(QStringLiteral("/page?x#part"));
};

TEST_F(DownloadImageTest, AnImageIsNamedAfterItsAddressAndTheNameIsSafe)
{
    const struct
    {
        QString address;
        QString name;
        QString safe;
    } rows[] = {
        {QStringLiteral("http://h/a/pic.png?size=2"), QStringLiteral("pic.png"), QStringLiteral("pic.png")},
        {QStringLiteral("http://h/a/pic.png?u=x/y?z"), QStringLiteral("y"), QStringLiteral("y")},
        {QStringLiteral("pic.png"), QStringLiteral("pic.png"), QStringLiteral("pic.png")},
        {QStringLiteral("http://h/"), QString(), QStringLiteral("image")},
        {QStringLiteral("http://h/.."), QStringLiteral(".."), QStringLiteral("image")},
        {QStringLiteral("http://h/.hidden.png"), QStringLiteral(".hidden.png"), QStringLiteral("hidden.png")},
        {QStringLiteral("http://h/a\nb\\c.png"), QStringLiteral("a\nb\\c.png"), QStringLiteral("a-b-c.png")},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(fileNameFromUrl(row.address), row.name) << row.address.toStdString();
        EXPECT_EQ(safeFileNameFromUrl(row.address), row.safe) << row.address.toStdString();
    }
    const QString large =
        safeFileNameFromUrl(QStringLiteral("http://h/") + QString(500, u'ä') + QStringLiteral(".png"));
    EXPECT_TRUE(large.endsWith(QStringLiteral("ä.png")));
    EXPECT_LT(large.toUtf8().size(), 255 - 20);
    EXPECT_EQ(safeFileNameFromUrl(QStringLiteral("data:image/png;base64,a/b.png")), QStringLiteral("image"));
}

TEST_F(DownloadImageTest, AServerLearnsNoMoreOfThePageThanABrowserTells)
{
    const QString safe = QStringLiteral("https://user:word@shop.example/list?id=1#top");
    EXPECT_EQ(refererFor(QUrl(QStringLiteral("https://shop.example/a.png")), safe), "https://shop.example/list?id=1");
    EXPECT_EQ(refererFor(QUrl(QStringLiteral("https://cdn.example/a.png")), safe), "https://shop.example/");
    EXPECT_EQ(refererFor(QUrl(QStringLiteral("http://shop.example/a.png")), safe), "");
    EXPECT_EQ(refererFor(QUrl(QStringLiteral("http://cdn.example/a.png")), QStringLiteral("file:///home/x.html")), "");
}

TEST_F(DownloadImageTest, ImagesComeWithBothAddressesIntoANewProject)
{
    servePicture("/pic.png");
    servePicture("/other/pic.png");
    servePicture("/bare", "image/png; charset=x");
    servePicture("/plain", "application/octet-stream");
    const QString pic = server.address(QStringLiteral("/pic.png?size=2"));
    const QString bare = server.address(QStringLiteral("/bare"));
    const QString data = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png().toBase64());
    const auto operation =
        download({pic, QStringLiteral("other/pic.png"), bare, data, server.address(QStringLiteral("/plain"))},
                 QStringLiteral("yes"));

    EXPECT_EQ(titles(items()), (QStringList{QStringLiteral("bare"), QStringLiteral("image"), QStringLiteral("pic"),
                                            QStringLiteral("pic"), QStringLiteral("plain")}));
    ASSERT_TRUE(item(QStringLiteral("bare")) && item(QStringLiteral("image")));
    EXPECT_EQ(item(QStringLiteral("bare"))->webURL(), bare);
    EXPECT_EQ(item(QStringLiteral("bare"))->webPageURL(), page);
    EXPECT_EQ(item(QStringLiteral("bare"))->notes(), page);
    EXPECT_EQ(item(QStringLiteral("bare"))->extension(), QStringLiteral("png"));
    EXPECT_EQ(items().at(2)->webURL() == pic ? items().at(3)->webURL() : items().at(2)->webURL(),
              server.address(QStringLiteral("/other/pic.png")))
        << "whole, also where the page wrote it short";
    EXPECT_EQ(item(QStringLiteral("image"))->webURL(), QString()) << "it would be the picture once more";
    EXPECT_EQ(item(QStringLiteral("image"))->webPageURL(), page);
    EXPECT_EQ(projectTitles().last(), QStringLiteral("Página"));
    EXPECT_EQ(projectsLabel()->orderedChildren().last()->numberOfItems(), 5);
    EXPECT_EQ(server.requests().first().headers.value("referer"), page.section(u'#', 0, 0).toUtf8());
    ASSERT_FALSE(user.progresses.isEmpty());
    EXPECT_EQ(user.progresses.first()->maximum, 5);
    EXPECT_NEAR(user.progresses.first()->done, 5, 0.001);
    EXPECT_TRUE(user.progresses.first()->isOver);
    EXPECT_TRUE(user.errors.isEmpty());
    EXPECT_TRUE(operation->failures().isEmpty());
}

TEST_F(DownloadImageTest, ImagesThatAreThereAskWithTheirAddressAndACancelTakesTheNewProjectBack)
{
    const QSet<QString> folders = temporaryFolders();
    servePicture("/pic.png");
    const QString pic = server.address(QStringLiteral("/pic.png"));
    download({pic});
    const QStringList before = projectTitles();
    download({pic}, QStringLiteral("yes")); // the scripted person cancels
    ASSERT_EQ(user.duplicates.size(), 1);
    EXPECT_EQ(user.duplicates.first().newAddress, pic);
    EXPECT_TRUE(user.duplicates.first().goesIntoProject);
    zqRunMainLoopUntil([&] { return projectTitles() == before; });
    user.answerDuplicates = [](const QList<DuplicatePair> &pairs) {
        return QList<DuplicateChoice>(pairs.size(), DuplicateChoice::Relink);
    };
    download({pic}, QStringLiteral("yes"));
    EXPECT_EQ(projectTitles().last(), QStringLiteral("Página"));
    EXPECT_EQ(projectsLabel()->orderedChildren().last()->numberOfItems(), 1);
    EXPECT_EQ(items().size(), 1);
    EXPECT_TRUE((temporaryFolders() - folders).isEmpty());
}

TEST_F(DownloadImageTest, ImagesOfOneBareNameAllCome)
{
    server.setHandler(QStringLiteral("/picture"),
                      [](const LocalHTTPServer::Request &) { return Answer::with("image/png", png()); });
    const auto asText = [] { return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png().toBase64()); };
    const auto operation = download({server.address(QStringLiteral("/picture?url=a")), asText(),
                                     server.address(QStringLiteral("/picture?url=b")), asText()});
    EXPECT_TRUE(operation->failures().isEmpty());
    EXPECT_EQ(titles(items()), (QStringList{QStringLiteral("image"), QStringLiteral("image"), QStringLiteral("picture"),
                                            QStringLiteral("picture")}));
}

TEST_F(DownloadImageTest, WhatFailsIsToldAndTheOthersCome)
{
    const QStringList before = projectTitles();
    servePicture("/good.png");
    server.setAnswer(QStringLiteral("/page.png"), Answer::with("text/html", "<p>not here</p>"));
    server.setAnswer(QStringLiteral("/short.png"), {.body = png(), .statedLength = 100'000});
    server.setAnswer(QStringLiteral("/unknown"), Answer::with("application/octet-stream", "no picture"));
    server.setAnswer(QStringLiteral("/called.jpg"),
                     Answer::with("image/jpeg", "<!DOCTYPE html><html><head><title>x</title></head></html>"));
    QStringList images;
    for (const char *name : {"/missing.png", "/page.png", "/short.png", "/unknown", "/called.jpg", "/good.png"}) {
        images.append(server.address(QString::fromLatin1(name)));
    }
    images.append({QStringLiteral("ftp://127.0.0.1/a.png"), QStringLiteral("file:///etc/passwd"), QString(),
                   QStringLiteral("data:image/png;base64,*")});
    const auto operation = download(images);
    EXPECT_EQ(titles(items()), QStringList{QStringLiteral("good")});
    EXPECT_EQ(operation->failures().size(), 9);
    ASSERT_EQ(user.errors.size(), 1);
    const QString told = user.errors.first().localizedDescription();
    EXPECT_TRUE(told.contains(QStringLiteral("9 of 10 images could not be downloaded:"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("a page of text in place of the picture"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("404"))) << told.toStdString();
    EXPECT_EQ(projectTitles(), before);

    download({server.address(QStringLiteral("/missing.png"))}, QStringLiteral("yes"));
    EXPECT_EQ(projectTitles(), before) << "nothing came that it could hold";
}

TEST_F(DownloadImageTest, APageOfTheInternetReachesNothingOfThisMachine)
{
    servePicture("/secret.png");
    for (const QString &stranger : {QStringLiteral("http://93.184.216.34/"), QString(), QStringLiteral("file:///x")}) {
        page = stranger;
        const auto operation = download({server.address(QStringLiteral("/secret.png")),
                                         server.address(QStringLiteral("/secret.png"), QStringLiteral("localhost")),
                                         server.address(QStringLiteral("/secret.png"), QStringLiteral("2130706433"))});
        EXPECT_EQ(operation->failures().size(), 3);
        for (const auto &failure : operation->failures()) {
            EXPECT_TRUE(zqIsNetworkError(failure.error, ZQNetworkErrorCode::NotAllowed))
                << failure.error.localizedDescription().toStdString();
        }
    }
    page = QStringLiteral("http://192.168.1.2/"); // may reach its network, and not this machine
    EXPECT_EQ(download({server.address(QStringLiteral("/secret.png"))})->failures().size(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(items().isEmpty());
}

TEST_F(DownloadImageTest, OnlyForAPersonDoesThePageLieWhereItsNameLeads)
{
    servePicture("/secret.png");
    servePicture("/own.png");
    server.setAnswer(QStringLiteral("/moved"),
                     Answer::redirect("http://127.0.0.2:" + QByteArray::number(server.port()) + "/secret.png"));
    struct Case
    {
        ImageFetch::Asker asker;
        QString address;
        bool isAllowed;
        int lookUps;
    };
    const Case cases[] = {
        {ImageFetch::Asker::Page, server.address(QStringLiteral("/secret.png")), false, 0},
        {ImageFetch::Asker::Person, server.address(QStringLiteral("/own.png")), true, 1},
        {ImageFetch::Asker::Person, server.address(QStringLiteral("/secret.png"), QStringLiteral("localhost")), false,
         1},
        {ImageFetch::Asker::Person, server.address(QStringLiteral("/moved")), false, 1},
    };
    for (const Case &each : cases) {
        int lookUps = 0;
        const auto lookUp = [&lookUps](const QString &) { // another answer each time, as of who means ill
            return QList{QHostAddress(++lookUps == 1 ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.2"))};
        };
        ImageFetch fetch(QStringLiteral("http://page.example/"), each.asker, {.lookUp = lookUp});
        for (int time = 0; time < 2; ++time) { // not the second time either
            const QString fetched = path(QStringLiteral("fetched"));
            const auto response = fetch.fetch(each.address, fetched);
            EXPECT_EQ(zqIsNetworkError(response.error, ZQNetworkErrorCode::NotAllowed), !each.isAllowed)
                << each.address.toStdString() << response.error.localizedDescription().toStdString();
            EXPECT_EQ(QFile::remove(fetched), each.isAllowed);
        }
        EXPECT_EQ(lookUps, each.lookUps);
    }
    EXPECT_EQ(server.countOfRequestsFor(QStringLiteral("/secret.png")), 0);
}

TEST_F(DownloadImageTest, APageFillsNeitherItsShareNorTheDisk)
{
    constexpr qint64 most = 100'000;
    const qint64 plenty = qint64(1) << 50;
    server.setAnswer(QStringLiteral("/whole.png"),
                     {.headers = {{"Content-Type", "image/png"}}, .zeros = most * 2 / 3, .statedLength = -1});
    const QString address = server.address(QStringLiteral("/whole.png"));
    struct Case
    {
        ImageFetch::Asker asker;
        qint64 freeBytes;
        QList<bool> comes; // one after another
        ZQNetworkErrorCode code;
    };
    const Case cases[] = {
        {ImageFetch::Asker::Page, plenty, {true, false, false}, ZQNetworkErrorCode::TooLarge},
        {ImageFetch::Asker::Person, plenty, {true, true, true}, ZQNetworkErrorCode::TooLarge},
        {ImageFetch::Asker::Person, ImageFetch::leastFree, {false}, ZQNetworkErrorCode::CannotWrite},
        {ImageFetch::Asker::Page, ImageFetch::leastFree + 1000, {false, false}, ZQNetworkErrorCode::CannotWrite},
    };
    for (const Case &each : cases) {
        const auto freeBytes = [&each](const QString &) { return each.freeBytes; };
        ImageFetch fetch(page, each.asker, {.freeBytes = freeBytes, .mostBytesTogether = most});
        for (const bool comes : each.comes) {
            const QString fetched = path(QStringLiteral("fetched"));
            const auto response = fetch.fetch(address, fetched);
            EXPECT_EQ(response.error.isNull(), comes) << response.error.localizedDescription().toStdString();
            EXPECT_EQ(zqIsNetworkError(response.error, each.code), !comes);
            EXPECT_EQ(QFile::remove(fetched), comes);
        }
    }
}

TEST_F(DownloadImageTest, WhatIsRefusedDoesNotStayUntilTheOthersCame)
{
    const QSet<QString> before = temporaryFolders();
    server.setAnswer(QStringLiteral("/unknown"), Answer::with("application/octet-stream", "no picture"));
    std::atomic<int> files = -1;
    server.setHandler(QStringLiteral("/next.png"), [&](const LocalHTTPServer::Request &) {
        files = 0;
        for (const QString &folder : temporaryFolders() - before) {
            files += int(QDir(TemporaryArea::folder() + u'/' + folder).entryList(QDir::Files).size());
        }
        return Answer::with("image/png", png());
    });
    download({server.address(QStringLiteral("/unknown")), server.address(QStringLiteral("/next.png"))});
    EXPECT_EQ(files, 0);
    EXPECT_EQ(titles(items()), QStringList{QStringLiteral("next")});
}

TEST_F(DownloadImageTest, PagesDoNotQueueDownloadsWithoutEnd)
{
    server.setAnswer(QStringLiteral("/silent.png"), {.end = LocalHTTPServer::End::Silence, .endsBeforeHead = true});
    ImageDownloadRequest request{
        .pageTitle = {}, .pageUrl = page, .images = {server.address(QStringLiteral("/silent.png"))}, .importAll = {}};
    ImageDownloads &downloads = ImageDownloads::sharedImageDownloads();
    for (int number = 0; number < ImageDownloads::mostQueued + 5; ++number) {
        downloads.downloadImages(request);
    }
    EXPECT_EQ(user.progresses.size(), ImageDownloads::mostQueued);
    EXPECT_EQ(user.notifications.size(), 1);
    request.asker = ImageDownloadRequest::Asker::Person;
    downloads.downloadImages(request);
    EXPECT_EQ(user.progresses.size(), ImageDownloads::mostQueued + 1);
    downloads.stopDownloads();
    zqRunMainLoopUntil([&downloads] { return !downloads.isDownloading(); });
}

TEST_F(DownloadImageTest, CancelledItEndsTheRunningRequestAndLeavesNothing)
{
    const QSet<QString> before = temporaryFolders();
    const QStringList projects = projectTitles();
    std::function<void()> cancel;
    user.onBeginProgress = [&cancel](const std::function<void()> &given) { cancel = given; };
    servePicture("/first.png");
    server.setHandler(QStringLiteral("/silent.png"), [&cancel](const LocalHTTPServer::Request &) {
        zqOnMainThread([&cancel] { cancel(); });
        return Answer{.body = "x", .statedLength = 10, .end = LocalHTTPServer::End::Silence};
    });
    const auto operation =
        download({server.address(QStringLiteral("/first.png")), server.address(QStringLiteral("/silent.png")),
                  server.address(QStringLiteral("/third.png"))},
                 QStringLiteral("yes"));
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_EQ(operation->importOperation(), nullptr);
    EXPECT_EQ(server.countOfRequestsFor(QStringLiteral("/third.png")), 0);
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(user.errors.isEmpty());
    EXPECT_EQ(projectTitles(), projects);
    EXPECT_TRUE((temporaryFolders() - before).isEmpty());
}

TEST_F(DownloadImageTest, WithinALargeImageProgressMovesAndACancelEndsIt)
{
    std::function<void()> cancel;
    user.onBeginProgress = [&cancel](const std::function<void()> &given) { cancel = given; };
    server.setAnswer(
        QStringLiteral("/large.png"),
        {.body = QByteArray(600'000, 'x'), .statedLength = 1'000'000, .end = LocalHTTPServer::End::Silence});
    const auto operation = ImageDownloads::sharedImageDownloads().start(
        {.pageTitle = {}, .pageUrl = page, .images = {server.address(QStringLiteral("/large.png"))}, .importAll = {}});
    const auto progress = user.progresses.first();
    zqRunMainLoopUntil([&] { return operation->isFinished() || progress->done > 0.55; });
    EXPECT_LE(progress->done, 0.61);
    ASSERT_FALSE(operation->isFinished());
    cancel();
    zqRunMainLoopUntil([&] { return !ImageDownloads::sharedImageDownloads().isDownloading(); });
    EXPECT_NEAR(progress->done, 1, 0.001);
    EXPECT_TRUE(items().isEmpty());
}

TEST_F(DownloadImageTest, QuittingAsksAndEndsIt)
{
    const QSet<QString> before = temporaryFolders();
    std::atomic<bool> isAsked = false;
    server.setHandler(QStringLiteral("/silent.png"), [&isAsked](const LocalHTTPServer::Request &) {
        isAsked = true;
        return Answer{.end = LocalHTTPServer::End::Silence, .endsBeforeHead = true};
    });
    delegate->imageDownloading()->downloadImages(
        {.pageTitle = {}, .pageUrl = page, .images = {server.address(QStringLiteral("/silent.png"))}, .importAll = {}});
    zqRunMainLoopUntil([&isAsked] { return isAsked.load(); });
    user.answerQuestion = [](const UserQuestion &) { return 1; };
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::Cancel);
    EXPECT_TRUE(delegate->imageDownloading()->isDownloading());
    user.answerQuestion = [](const UserQuestion &) { return 0; };
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::Now);
    EXPECT_EQ(user.questions.size(), 2);
    EXPECT_FALSE(delegate->imageDownloading()->isDownloading());
    EXPECT_TRUE((temporaryFolders() - before).isEmpty());
}

} // namespace
