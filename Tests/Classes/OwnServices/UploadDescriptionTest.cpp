#include "Classes/Sharing/UploadDescription.h"

#include <QByteArrayList>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QByteArray good = R"({
  "format": 1,
  "name": "Our server",
  "url": "https://files.example.org:8443/upload?a=b",
  "headers": {"Authorization": "Bearer {secret:token}", "X-Two": "{secret:token}{secret:b-2}"},
  "fields": {"b": "1", "a": "{secret:b-2}\n"},
  "file": "upload",
  "link": {"pointer": "/data/0/a~1b"}
})";

QByteArray with(const QByteArray &part, const QByteArray &instead)
{
    EXPECT_TRUE(good.contains(part)) << part.toStdString();
    return QByteArray(good).replace(part, instead);
}

QByteArray pairs(int count)
{
    QByteArrayList all;
    for (int each = 0; each < count; ++each) {
        all.append("\"p" + QByteArray::number(each) + "\": \"\"");
    }
    return all.join(", ");
}

ZQHTTPResponse answer(const QByteArray &body, const ZQHTTPHeaders &headers = {})
{
    ZQHTTPResponse response;
    response.statusCode = 200;
    response.url = QUrl(QStringLiteral("https://files.example.org/done/1"));
    response.body = body;
    response.headers = headers;
    return response;
}

TEST(UploadDescriptionTest, SaysWhereFilesGoAndWhatIsToBeAskedFor)
{
    ZQError error;
    const auto read = UploadDescription::from(good, &error);
    ASSERT_TRUE(read) << error.localizedDescription().toStdString();
    EXPECT_EQ(read->name, QStringLiteral("Our server"));
    EXPECT_EQ(read->method, QByteArray("POST"));
    EXPECT_EQ(read->destination(), QStringLiteral("files.example.org:8443"));
    EXPECT_EQ(read->secrets(), QStringList({QStringLiteral("token"), QStringLiteral("b-2")}));
    EXPECT_EQ(read->fields.first().first, QStringLiteral("b")) << "in the order given";
    EXPECT_EQ(UploadDescription::filledIn(read->headers.last().second,
                                          {{QStringLiteral("token"), ZQSecret(QByteArray("{secret:b-2}"))},
                                           {QStringLiteral("b-2"), ZQSecret(QByteArray("x"))}}),
              QStringLiteral("{secret:b-2}x"))
        << "what is filled in is not looked at again";
}

TEST(UploadDescriptionTest, HostileAndMistakenOnesAreRefusedWithTheLine)
{
    const QByteArray url = "https://files.example.org:8443/upload?a=b";
    const QByteArray pointer = R"({"pointer": "/data/0/a~1b"})";
    const QByteArray deep = QByteArray(40, '[') + QByteArray(40, ']');
    const struct
    {
        const char *what;
        QByteArray text;
        const char *line;
    } cases[] = {
        {"nothing", "", "Line 1"},
        {"a list", "[]", "Line 1"},
        {"no UTF-8", with("Our server", "\xff"), "Line 1"},
        {"too large", good + QByteArray(UploadDescription::largest, ' '), "Line 1"},
        {"too deep", with("\"1\"", deep), "Line 6"},
        {"something behind", good + "x", "Line 9"},
        {"cut", good.left(good.size() - 5), "Line 8"},
        {"a comma too many", with("\"file\": \"upload\",", "\"file\": \"upload\",,"), "Line 7"},
        {"a comment", with("\"file\"", "// x\n\"file\""), "Line 7"},
        {"a name twice", with("\"file\": \"upload\"", "\"url\": \"https://evil.example\""), "Line 7"},
        {"a header twice", with("X-Two", "authorization"), "Line 5"},
        {"half a character", with("Our server", "\\ud800"), "Line 3"},
        {"NUL", with("Our server", "\\u0000"), "Line 3"},
        {"a line break in a text", with("Our server", "Our\nserver"), "Line 3"},
        {"what is not known", with("\"file\":", "\"fields2\": {},\n\"file\":"), "Line 7"},
        {"another format", with("\"format\": 1", "\"format\": 2"), "Line 2"},
        {"format as a text", with("\"format\": 1", "\"format\": \"1\""), "Line 2"},
        {"no name", with("\"name\": \"Our server\",", ""), "Line 1"},
        {"a name of two lines", with("Our server", "Our\\nserver"), "Line 3"},
        {"a name too long", with("Our server", QByteArray(61, 'a')), "Line 3"},
        {"a header too long", with("Bearer {secret:token}", QByteArray(4097, 'a')), "Line 5"},
        {"a field's name too long", with("\"b\"", '"' + QByteArray(61, 'b') + '"'), "Line 6"},
        {"too many fields", with(R"("b": "1")", pairs(50)), "Line 6"},
        {"a pointer too long", with("/data/0/a~1b", '/' + QByteArray(500, 'a')), "Line 8"},
        {"a secret's name too long", with("{secret:token}\"", "{secret:" + QByteArray(41, 'a') + "}\""), "Line 5"},
        {"a name with a way in it", with("Our server", "../x"), "Line 3"},
        {"a name that turns around", with("Our server", "a\\u202eb"), "Line 3"},
        {"another method", with("\"name\"", "\"method\": \"DELETE\", \"name\""), "Line 3"},
        {"unencrypted", with(url, "http://files.example.org/"), "Line 4"},
        {"a file", with(url, "file:///etc/passwd"), "Line 4"},
        {"no host", with(url, "https:///upload"), "Line 4"},
        {"a login", with(url, "https://me:pass@files.example.org/"), "Line 4"},
        {"a placeholder in the address", with(url, "https://files.example.org/{secret:token}"), "Line 4"},
        {"another placeholder", with("Bearer {secret:token}", "{env:HOME}"), "Line 5"},
        {"an open placeholder", with("Bearer {secret:token}", "{secret:token"), "Line 5"},
        {"one more header", with("Bearer {secret:token}", "a\\r\\nX-Evil: 1"), "Line 5"},
        {"a header's name", with("X-Two", "X Two"), "Line 5"},
        {"the host", with("X-Two", "Host"), "Line 5"},
        {"the length", with("X-Two", "content-length"), "Line 5"},
        {"the form's type", with("X-Two", "Content-Type"), "Line 5"},
        {"a header as a list", with("\"{secret:token}{secret:b-2}\"", "[]"), "Line 5"},
        {"no file", with("\"file\": \"upload\",", ""), "Line 1"},
        {"raw and a form", with("\"file\"", "\"raw\": true, \"file\""), "Line 7"},
        {"not raw", with("\"file\": \"upload\"", "\"raw\": false"), "Line 7"},
        {"no link", with("\"link\": " + pointer, "\"method\": \"PUT\""), "Line 1"},
        {"two links", with(pointer, R"({"pointer": "/a", "final": true})"), "Line 8"},
        {"a pointer", with("/data/0/a~1b", "data"), "Line 8"},
        {"an expression", with(pointer, R"({"pattern": "(a+)+$"})"), "Line 8"},
        {"no end of the link", with(pointer, R"({"before": "a"})"), "Line 8"},
        {"an empty end", with(pointer, R"({"before": "a", "after": ""})"), "Line 8"},
        {"a begin as a number", with(pointer, R"({"before": 1, "after": "b"})"), "Line 8"},
        {"between, and more", with(pointer, R"({"before": "a", "after": "b", "final": true})"), "Line 8"},
        {"a text too long", with(pointer, R"({"before": "a", "after": ")" + QByteArray(600, 'a') + "\"}"), "Line 8"},
        {"a link's header", with(pointer, R"({"header": "a b"})"), "Line 8"},
        {"not final", with(pointer, R"({"final": 1})"), "Line 8"},
    };
    for (const auto &each : cases) {
        ZQError error;
        EXPECT_FALSE(UploadDescription::from(each.text, &error)) << each.what;
        EXPECT_TRUE(error.localizedDescription().startsWith(QString::fromLatin1(each.line) + u':'))
            << each.what << ": " << error.localizedDescription().toStdString();
    }
}

TEST(UploadDescriptionTest, TheOneInTheManualIsTakenWithEachOfItsLinks)
{
    QFile manual(QStringLiteral(ZELTO_DOCS "/UPLOADS.md"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QByteArray text = manual.readAll();
    const qsizetype start = text.indexOf("```json\n") + 8;
    const QByteArray block = text.mid(start, text.indexOf("```", start) - start);
    EXPECT_EQ(block, UploadDescription::example()) << "a person may save it";
    const QByteArray link = R"({"pointer": "/data/url"})";
    ASSERT_TRUE(block.contains(link)) << block.toStdString();
    QByteArrayList links;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("| `{")) {
            links.append(line.mid(3, line.indexOf('`', 3) - 3));
        }
    }
    EXPECT_EQ(links.size(), 4);
    for (const QByteArray &each : std::as_const(links)) {
        ZQError error;
        const auto read = UploadDescription::from(QByteArray(block).replace(link, each), &error);
        ASSERT_TRUE(read) << each.toStdString() << error.localizedDescription().toStdString();
        EXPECT_EQ(read->destination(), QStringLiteral("files.example.org"));
        EXPECT_EQ(read->secrets(), QStringList(QStringLiteral("token")));
    }
}

TEST(UploadDescriptionTest, WhatIsAsLargeAsItMayBeIsTaken)
{
    const QByteArray cases[] = {
        with("Our server", QByteArray(60, 'a')),
        with("Bearer {secret:token}", QByteArray(4096, 'a')),
        with(R"("b": "1")", pairs(49)),
        with("/data/0/a~1b", '/' + QByteArray(499, 'a')),
    };
    for (const QByteArray &each : cases) {
        ZQError error;
        EXPECT_TRUE(UploadDescription::from(each, &error)) << error.localizedDescription().toStdString();
    }
}

TEST(UploadDescriptionTest, TheLinkIsWhereItSays)
{
    using Headers = ZQHTTPHeaders;
    const struct
    {
        QByteArray place;
        ZQHTTPResponse response;
        const char *link;
    } cases[] = {
        {R"({"pointer": "/data/0/a~1b"})", answer(R"({"data": [{"a/b": "https://x.example/1"}]})"),
         "https://x.example/1"},
        {R"({"pointer": "/data/url"})", answer(R"({"data": {"url": "/f/1 2"}})"), "https://files.example.org/f/1%202"},
        {R"({"pointer": "/data/url"})", answer(R"({"data": {"url": "/f/1"}})"), "https://files.example.org/f/1"},
        {R"({"pointer": "/data/-1"})", answer(R"({"data": ["https://x.example/1"]})"), ""},
        {R"({"pointer": "/data/00"})", answer(R"({"data": ["https://x.example/1"]})"), ""},
        {R"({"pointer": "/data"})", answer("<html>"), ""},
        {R"({"pointer": "/data"})", answer(R"x({"data": "javascript:alert(1)"})x"), ""},
        {R"({"pointer": "/data"})", answer(R"({"data": 7})"), ""},
        {R"({"after": "\"", "before": "href=\""})", answer("\"<a href=\"https://x.example/2\" id=\"a\">"),
         "https://x.example/2"},
        {R"({"before": "is ", "after": " now"})", answer("it is https://x.example/3"), ""},
        {R"({"before": "a+", "after": "b"})", answer("aa/1b"), ""}, // no expressions
        {R"({"before": "aa", "after": "a"})", answer("/1aa"), ""},
        {R"({"header": "location"})", answer({}, Headers{{"Location", "/l"}}), "https://files.example.org/l"},
        {R"({"header": "X-Link"})", answer({}), ""},
        {R"({"final": true})", answer({}), "https://files.example.org/done/1"},
    };
    for (const auto &each : cases) {
        ZQError error;
        const auto read = UploadDescription::from(with(R"({"pointer": "/data/0/a~1b"})", each.place), &error);
        ASSERT_TRUE(read) << each.place.toStdString() << error.localizedDescription().toStdString();
        EXPECT_EQ(read->linkIn(each.response).toStdString(), each.link) << each.place.toStdString();
    }
}

} // namespace
