/*
 * Tests the reading of support content: parsing and ordering of semantic versions, parsing of
 * target strings that limit an element to a host app and version, and decoding of a whole package
 * from JSON bytes. Each package test copies the fixture object, edits it, encodes it and decodes
 * it against kHost, so every target is judged against bundle co.example.pos at version 2.1.0.
 * Failure rows check that one bad field fails the whole decode, with a short description that
 * names the field. The content host test sets a process setting override and the host mode, then
 * clears the override at its end.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <Quillmark/Mode.h>

#include "ContentFixture.h"
#include "Core/Log.h"
#include "Core/Setting.h"
#include "SupportContent/Package.h"
#include "SupportContent/SemanticVersion.h"
#include "SupportContent/Target.h"

using namespace QM;
using namespace QM::SupportContent;

namespace {
const HostApp kHost{QStringLiteral("co.example.pos"), QStringLiteral("2.1.0")};

// The object is taken by value, so the caller's literal stays unchanged and only the returned copy
// carries the "target" key.
QJsonObject withTarget(QJsonObject object, const char* target) {
    object.insert("target", target);
    return object;
}
} // namespace

class ContentFormatTest : public QObject {
    Q_OBJECT
private slots:
    // Each _data function adds rows under named columns, and the slot of the same name reads them
    // back with QFETCH, running once per row.
    void semanticVersionParses_data();
    void semanticVersionParses();
    void semanticVersionPrecedence();

    void targetReadsAndMatches_data();
    void targetReadsAndMatches();
    void targetWithoutModeFails();
    void targetRoundTrips();

    void packageReadsAndFiltersByTarget();
    void packageFailsWhole_data();
    void packageFailsWhole();
    void pageSetOrderAndLookups();
    void relativeURLs();
    void theHostsModeJudgesTheContentHost();
    void minimumDurations();
    void packageRoundTrips();
};

// An empty normalized value marks text that must fail to parse. One lowercase leading "v" is
// dropped, but "vv" and "V" are rejected. Leading zeros are rejected in core numbers and in
// numeric pre-release identifiers, yet kept in build metadata, as in "1.0.0+001".
void ContentFormatTest::semanticVersionParses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized"); // empty: does not parse
    QTest::newRow("plain") << "1.2.3"
                           << "1.2.3";
    QTest::newRow("leading v") << "v1.2.3"
                               << "1.2.3";
    QTest::newRow("pre-release and build") << "1.0.0-alpha.1+exp.sha-5114f85"
                                           << "1.0.0-alpha.1+exp.sha-5114f85";
    QTest::newRow("hyphen in pre-release") << "1.0.0-x-y-z.--"
                                           << "1.0.0-x-y-z.--";
    QTest::newRow("build with leading zero") << "1.0.0+001"
                                             << "1.0.0+001";
    QTest::newRow("two numbers") << "1.2"
                                 << "";
    QTest::newRow("trailing space") << "1.2.3 "
                                    << "";
    QTest::newRow("leading zero") << "01.2.3"
                                  << "";
    QTest::newRow("numeric pre-release leading zero") << "1.2.3-01"
                                                      << "";
    QTest::newRow("empty pre-release identifier") << "1.2.3-a..b"
                                                  << "";
    QTest::newRow("empty build") << "1.2.3+"
                                 << "";
    QTest::newRow("bundle id") << "co.example.pos"
                               << "";
    QTest::newRow("zero alone") << "0"
                                << "";
    QTest::newRow("double v") << "vv1.2.3"
                              << "";
    QTest::newRow("capital V") << "V1.2.3"
                               << "";
}

// Whether parsing succeeds must match whether a normalized form is given. When it succeeds,
// toString is compared too, so the dropping of "v" is checked and not only the acceptance.
void ContentFormatTest::semanticVersionParses() {
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    const auto version = SemanticVersion::parse(text);
    QCOMPARE(version.has_value(), !normalized.isEmpty());
    if (version) QCOMPARE(version->toString(), normalized);
}

// Each adjacent pair is checked in both orders, so comparePrecedence must return a negative value
// one way and a positive value the other. Build metadata is then shown to be ignored by precedence
// but not by operator==.
void ContentFormatTest::semanticVersionPrecedence() {
    // The chain from the standard, lowest first.
    const QStringList chain{"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                            "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                            "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                            "1.1.0",       "2.0.0"};
    // The bound i + 1 < size keeps chain[i + 1] in range, so the 11 entries give 10 pairs.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        const auto a = *SemanticVersion::parse(chain[i]);
        const auto b = *SemanticVersion::parse(chain[i + 1]);
        QVERIFY2(SemanticVersion::comparePrecedence(a, b) < 0, qPrintable(chain[i] + " < " + chain[i + 1]));
        QVERIFY(SemanticVersion::comparePrecedence(b, a) > 0);
    }
    const auto withBuild = *SemanticVersion::parse(u"1.0.0+build.7");
    const auto without = *SemanticVersion::parse(u"1.0.0");
    QVERIFY(SemanticVersion::comparePrecedence(withBuild, without) == 0);
    QVERIFY(!(withBuild == without)); // equality still sees the build
}

// The columns are the target text, the host bundle, the host version, and whether the target
// admits that host. "+" or "-" sets the mode, a bundle comes before "@", and a version comes after
// it.
void ContentFormatTest::targetReadsAndMatches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hostBundle");
    QTest::addColumn<QString>("hostVersion");
    QTest::addColumn<bool>("matches");
    QTest::newRow("+ everyone") << "+"
                                << "a.b"
                                << "1.0.0" << true;
    QTest::newRow("- nobody") << "-"
                              << "a.b"
                              << "1.0.0" << false;
    QTest::newRow("+B@ that app") << "+a.b@"
                                  << "a.b"
                                  << "9.9.9" << true;
    QTest::newRow("+B@ other app") << "+a.b@"
                                   << "x.y"
                                   << "1.0.0" << false;
    // With "-" and only a bundle, every other app is admitted and the named app is refused.
    QTest::newRow("-B@ other app") << "-a.b@"
                                   << "x.y"
                                   << "1.0.0" << true;
    QTest::newRow("-B@ that app") << "-a.b@"
                                  << "a.b"
                                  << "1.0.0" << false;
    QTest::newRow("+B@V right version") << "+a.b@1.2.0"
                                        << "a.b"
                                        << "1.2.0" << true;
    QTest::newRow("+B@V other version") << "+a.b@1.2.0"
                                        << "a.b"
                                        << "1.2.1" << false;
    QTest::newRow("-B@V other app same version") << "-a.b@1.2.0"
                                                 << "x.y"
                                                 << "1.2.0" << true;
    QTest::newRow("-B@V other app other version") << "-a.b@1.2.0"
                                                  << "x.y"
                                                  << "1.3.0" << false;
    // A version without a bundle ("+1.2.0", "+@1.2.0", "+ 1.2.0", "+v1.2.0") limits every app to
    // that exact version.
    QTest::newRow("+V every app at V") << "+1.2.0"
                                       << "x.y"
                                       << "1.2.0" << true;
    QTest::newRow("+@V") << "+@1.2.0"
                         << "x.y"
                         << "1.2.0" << true;
    QTest::newRow("+ V with space") << "+ 1.2.0"
                                    << "x.y"
                                    << "1.2.0" << true;
    QTest::newRow("+ vV") << "+v1.2.0"
                          << "x.y"
                          << "1.2.0" << true;
    QTest::newRow("+V host other version") << "+1.2.0"
                                           << "x.y"
                                           << "1.2.1" << false;
    // Text that does not read as bundle@version limits nothing. Examples are a bundle with no "@",
    // a space after the mode, and "+1.2", which is not a three-part version.
    QTest::newRow("+B without @ admits all") << "+a.b"
                                             << "x.y"
                                             << "0" << true;
    QTest::newRow("+ space B@V admits all") << "+ a.b@1.2.0"
                                            << "x.y"
                                            << "5" << true;
    // Characters before the mode sign are skipped, so "xyz+a.b@" reads as "+a.b@".
    QTest::newRow("prefix ignored") << "xyz+a.b@"
                                    << "a.b"
                                    << "1.0.0" << true;
    QTest::newRow("host two numbers") << "+1.2"
                                      << "x.y"
                                      << "1.2" << true; // "1.2" is no version: no restriction
    // The host version must equal the target's exactly. "1.2" never does, "1.2.0+5" differs by its
    // build metadata, and a host version of "0" fails a versioned target.
    QTest::newRow("host version of two numbers never equal") << "+1.2.0"
                                                             << "x.y"
                                                             << "1.2" << false;
    QTest::newRow("host build metadata differs") << "+1.2.0"
                                                 << "x.y"
                                                 << "1.2.0+5" << false;
    QTest::newRow("host without version") << "+a.b@1.0.0"
                                          << "a.b"
                                          << "0" << false;
    QTest::newRow("bundle case sensitive") << "+A.B@"
                                           << "a.b"
                                           << "1.0.0" << false;
    // The version stops at a line break, so the text after it does not stop the match.
    QTest::newRow("version ends at line break") << "+a.b@1.0.0\nrest"
                                                << "a.b"
                                                << "1.0.0" << true;
}

// Every row must parse. A missing target (nullopt) is also checked to admit any host.
void ContentFormatTest::targetReadsAndMatches() {
    QFETCH(QString, text);
    QFETCH(QString, hostBundle);
    QFETCH(QString, hostVersion);
    QFETCH(bool, matches);
    const auto target = Target::fromString(text);
    QVERIFY(target.isSuccess());
    QCOMPARE(Target::matches(target.value(), HostApp{hostBundle, hostVersion}), matches);
    QVERIFY(Target::matches(std::nullopt, HostApp{hostBundle, hostVersion}));
}

// Text with no leading mode sign fails with this fixed message. The package decoder reports the
// same message for an element (see the "target without mode" row).
void ContentFormatTest::targetWithoutModeFails() {
    const auto target = Target::fromString(QStringLiteral("a.b@1.0.0"));
    QVERIFY(!target.isSuccess());
    QCOMPARE(target.error(), QStringLiteral("Invalid format for Target"));
}

// Each target is printed and parsed again and must compare equal. The inputs include a pre-release
// part, a build part and a leading "v".
void ContentFormatTest::targetRoundTrips() {
    for (const char* text : {"+", "-", "+a.b@", "-a.b@1.2.3-rc.1+b5", "+1.0.0", "+a.b@v2.0.0"}) {
        const auto target = Target::fromString(QString::fromLatin1(text)).value();
        const auto back = Target::fromString(target.toString());
        QVERIFY(back.isSuccess());
        QCOMPARE(back.value(), target);
    }
}

// A page for another app is inserted at index 1 and a page for this host's exact version is
// appended. A category hidden from this host is put first. Decoding drops the filtered elements
// and keeps the rest in their order, so one category and the pages p1, p2, p3 and this-app remain.
void ContentFormatTest::packageReadsAndFiltersByTarget() {
    QJsonObject json = Test::supportPackageJson();
    QJsonArray pages = json["pages"].toArray();
    pages.insert(1, withTarget(QJsonObject{{"id", "other-app"}}, "+x.y@"));
    pages.append(withTarget(QJsonObject{{"id", "this-app"}}, "+co.example.pos@2.1.0"));
    json["pages"] = pages;
    QJsonArray categories = json["categories"].toArray();
    categories.prepend(withTarget(QJsonObject{{"id", "hidden"}, {"name", "n"}, {"symbol", "s"}}, "-co.example.pos@"));
    json["categories"] = categories;

    const auto package = Package::decode(Test::supportPackageBytes(json), kHost);
    // The ternary calls error() only on a failure, while still building the message QVERIFY2
    // needs.
    QVERIFY2(package.isSuccess(), qPrintable(package.isSuccess() ? QString() : package.error().description()));
    const auto& p = package.value();
    QStringList pageIDs;
    for (const auto& page : p.pages) pageIDs << page.id;
    QCOMPARE(pageIDs, (QStringList{"p1", "p2", "p3", "this-app"}));
    QCOMPARE(p.categories.size(), 1);
    QCOMPARE(p.articles.size(), 2);
    QCOMPARE(p.articles[1].kind, Article::Kind::link);
    QCOMPARE(p.articles[0].theme, Article::Theme::dark);
    // With other-app filtered out, index 1 is p2 again, which has no image_url. p3 at index 2 has
    // no duration.
    QVERIFY(!p.pages[1].imageURL.has_value());
    QCOMPARE(*p.pages[0].duration, 3.0);
    QVERIFY(!p.pages[2].duration.has_value());
    QCOMPARE(p.videos[0].context, std::optional<QString>(QStringLiteral("tap card")));

    // A settings object without keys reads, with no minimum durations.
    json["settings"] = QJsonObject{};
    const auto bare = Package::decode(Test::supportPackageBytes(json), kHost);
    QVERIFY(bare.isSuccess());
    QVERIFY(bare.value().settings.has_value());
    // The count is in milliseconds: minimumDurations shows 2.5 reading as 2500.
    QCOMPARE(bare.value().minimumDuration(LoadingFlow::tapToPay).count(), 0);
}

// Each row holds bytes and a substring the error description must contain. An empty substring only
// requires that decoding fails. The lambdas edit a copy of the good fixture, so each row changes
// exactly one thing.
void ContentFormatTest::packageFailsWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // part of the error description
    const QJsonObject good = Test::supportPackageJson();
    auto without = [&](const char* key) {
        QJsonObject j = good;
        j.remove(key);
        return Test::supportPackageBytes(j);
    };
    // toArray and toObject return copies, so the edited article is written back into the array and
    // the array back into the object before encoding.
    auto editArticle = [&](std::function<void(QJsonObject&)> edit) {
        QJsonObject j = good;
        QJsonArray articles = j["articles"].toArray();
        QJsonObject a = articles[0].toObject();
        edit(a);
        articles[0] = a;
        j["articles"] = articles;
        return Test::supportPackageBytes(j);
    };
    QTest::newRow("no settings") << without("settings") << "settings";
    QTest::newRow("no page_sets") << without("page_sets") << "page_sets";
    // The cut compact JSON ends mid-document, so decoding fails at parsing, before any field is
    // checked.
    QTest::newRow("truncated") << Test::supportPackageBytes().left(200) << "";
    QTest::newRow("not an object") << QByteArray("[1,2]") << "";
    QTest::newRow("unknown kind") << editArticle([](QJsonObject& a) { a["kind"] = "video"; }) << "articles[0].kind";
    QTest::newRow("unknown theme") << editArticle([](QJsonObject& a) { a["theme"] = "sepia"; }) << "articles[0].theme";
    QTest::newRow("poster missing") << editArticle([](QJsonObject& a) { a.remove("poster_url"); }) << "poster_url";
    QTest::newRow("title wrong type") << editArticle([](QJsonObject& a) { a["title"] = 5; }) << "articles[0].title";
    // The space in the host makes the URL invalid, and the error quotes the raw string.
    QTest::newRow("bad url") << editArticle([](QJsonObject& a) { a["url"] = "http://exa mple.com/x"; })
                             << "Invalid URL string: \"http://exa mple.com/x\"";
    // An outside value is quoted in the error as the log quotes it: cut, so the error stays short.
    const QString huge(4'000'000, QLatin1Char('v'));
    // The expected text is built with Log::outside itself, so the row does not depend on where the
    // quote is cut. packageFailsWhole also requires the whole description to stay under 400
    // characters.
    QTest::newRow("huge kind") << editArticle([&](QJsonObject& a) { a["kind"] = huge; })
                               << "articles[0].kind: unknown kind " + Log::outside(huge);
    QTest::newRow("huge url") << editArticle([&](QJsonObject& a) { a["url"] = "http://exa mple.com/" + huge; })
                              << "Invalid URL string: " + Log::outside("http://exa mple.com/" + huge);
    // A target with no mode on one article fails the entire package, not just that article.
    QTest::newRow("target without mode") << editArticle([](QJsonObject& a) { a["target"] = "co.example.pos@"; })
                                         << "Invalid format for Target";
    QTest::newRow("related id not text") << editArticle([](QJsonObject& a) { a["related_videos"] = QJsonArray{1}; })
                                         << "related_videos[0]";
    // A duration given as the string "3" is rejected, so text is not read as a number.
    QJsonObject badDuration = good;
    QJsonArray pages = badDuration["pages"].toArray();
    QJsonObject page = pages[0].toObject();
    page["duration"] = "3";
    pages[0] = page;
    badDuration["pages"] = pages;
    QTest::newRow("duration as text") << Test::supportPackageBytes(badDuration) << "pages[0].duration";
}

// The failure message is cut to 400 characters, which keeps a runaway description from flooding
// the test output.
void ContentFormatTest::packageFailsWhole() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const auto package = Package::decode(bytes, kHost);
    QVERIFY(!package.isSuccess());
    QVERIFY2(package.error().description().contains(expected), qPrintable(package.error().description().left(400)));
    QVERIFY(package.error().description().size() < 400);
}

// Set "s" holds twelve ids with both random flags set, and two sets share the id "dup". On each of
// five decodes, "s" must keep exactly the same ids, and the lookup by id must return the later
// "dup" entry.
void ContentFormatTest::pageSetOrderAndLookups() {
    QJsonObject json = Test::supportPackageJson();
    QStringList many;
    for (int i = 0; i < 12; ++i) many << QStringLiteral("id%1").arg(i);
    json["page_sets"] = QJsonArray{
        QJsonObject{{"id", "s"},
                    {"ids", QJsonArray::fromStringList(many)},
                    {"order_randomly", true},
                    {"offset_randomly", true}},
        QJsonObject{{"id", "dup"}, {"ids", QJsonArray{"first"}}, {"order_randomly", false}, {"offset_randomly", false}},
        QJsonObject{
            {"id", "dup"}, {"ids", QJsonArray{"second"}}, {"order_randomly", false}, {"offset_randomly", false}}};
    // Orders are gathered across separate decodes. More than one distinct order shows that
    // shuffling happens at each decode and not once.
    QSet<QString> orders;
    for (int i = 0; i < 5; ++i) {
        const auto p = Package::decode(Test::supportPackageBytes(json), kHost).value();
        const QStringList ids = p.pageSetsByID()["s"].ids;
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()), QSet<QString>(many.begin(), many.end()));
        orders.insert(ids.join(','));
        QCOMPARE(p.pageSetsByID()["dup"].ids, QStringList{"second"});
    }
    QVERIFY2(orders.size() > 1, "a random order is drawn anew at each reading"); // 12! makes a repeat negligible
}

// A relative path resolves against the base, which has a trailing slash. An absolute URL passes
// through unchanged. An empty string fails, with "" quoted in the message.
void ContentFormatTest::relativeURLs() {
    const QUrl base(QStringLiteral("https://content.example/ttp/"));
    QCOMPARE(RelativeURL::resolve("posters/a.png", base).value().value,
             QUrl("https://content.example/ttp/posters/a.png"));
    QCOMPARE(RelativeURL::resolve("https://other.example/x.png", base).value().value,
             QUrl("https://other.example/x.png"));
    QCOMPARE(RelativeURL::resolve("", base).error(), QStringLiteral("Invalid URL string: \"\""));
    // Called with no argument, baseURL still ends in "/ttp/".
    QVERIFY(RelativeURL::baseURL().path().endsWith("/ttp/"));
}

// A host in a test mode may point the content at a plain-http server, whatever this
// process would detect of itself (a release build here); in release mode only https.
void ContentFormatTest::theHostsModeJudgesTheContentHost() {
    Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"), QStringLiteral("http://127.0.0.1:8/ttp"));
    // The process itself reads as release here, so accepting plain http can only come from the
    // host mode set next.
    QVERIFY(Mode::detect().isRelease());
    RelativeURL::useHostMode(Mode::prerelease(Mode::PrereleaseEnvironment::staging));
    QCOMPARE(RelativeURL::baseURL(), QUrl(QStringLiteral("http://127.0.0.1:8/ttp/")));
    QCOMPARE(RelativeURL::resolve("posters/a.png").value().value, QUrl("http://127.0.0.1:8/ttp/posters/a.png"));
    // In release mode the http override is not used, and the https default is returned.
    RelativeURL::useHostMode(Mode::release());
    QCOMPARE(RelativeURL::baseURL(), QUrl(QStringLiteral("https://cdn.quillmark.co/ttp/")));
    // The override is cleared so later tests see the default base. The host mode is left at
    // release.
    Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"), std::nullopt);
}

// ttp 2.5 gives 2500 ms and invoicing 1 gives 1000 ms. A flow missing from settings gives 0, and
// so does having no settings at all.
void ContentFormatTest::minimumDurations() {
    const auto p = Package::decode(Test::supportPackageBytes(), kHost).value();
    QCOMPARE(p.minimumDuration(LoadingFlow::tapToPay).count(), 2500);
    QCOMPARE(p.minimumDuration(LoadingFlow::invoicing).count(), 1000); // a whole number reads as seconds
    QCOMPARE(p.minimumDuration(LoadingFlow::paymentForm).count(), 0);
    QCOMPARE(Package::minimumDuration(std::nullopt, LoadingFlow::tapToPay).count(), 0);
    // The copy is edited, so p stays unchanged. Both optionals are present because the fixture
    // supplies them, and a negative value reads as 0 ms.
    Package negative = p;
    negative.settings->minimumDurations->tapToPay = -4;
    QCOMPARE(negative.minimumDuration(LoadingFlow::tapToPay).count(), 0);
}

// The package is decoded, written with toJson, serialized and decoded again, and the result must
// equal the first package, including a target written with a leading "v".
void ContentFormatTest::packageRoundTrips() {
    QJsonObject json = Test::supportPackageJson();
    QJsonArray pages = json["pages"].toArray();
    pages.append(withTarget(QJsonObject{{"id", "t"}}, "+co.example.pos@v2.1.0"));
    json["pages"] = pages;
    const auto p = Package::decode(Test::supportPackageBytes(json), kHost).value();
    const auto again = Package::decode(Json::serialize(p.toJson()), kHost);
    QVERIFY(again.isSuccess());
    QCOMPARE(again.value(), p);
    // Index 1 is p2, which has no image: toJson leaves the key out rather than writing a null.
    QVERIFY(!p.toJson()["pages"].toArray()[1].toObject().contains("image_url")); // absent optionals are left out
}

// The GUI-less main runs the tests on a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(ContentFormatTest)
#include "ContentFormatTest.moc"
