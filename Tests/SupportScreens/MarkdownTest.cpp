#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>
#include <QMediaPlayer>
#include <QtTest>

#include "Harness/OutsideMarkup.h"
#include "SupportScreens/Common/LoopingVideoPlayer.h"
#include "SupportScreens/Markdown/MarkdownRenderer.h"
#include "SupportScreens/PageSet/PageView.h"
#include "Harness/EventTimeout.h"

using namespace QM::SupportScreens;

namespace {
// The character format of the first fragment whose text contains `needle`.
std::optional<QTextCharFormat> formatOf(const QTextDocument& doc, const QString& needle) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(needle)) return it.fragment().charFormat();
    }
    // Tables keep their cells in frames of their own.
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    cursor = doc.find(needle);
    if (!cursor.isNull()) return cursor.charFormat();
    return std::nullopt;
}
} // namespace

class MarkdownTest : public QObject {
    Q_OBJECT
private slots:
    void extensionsBecomeFormats() {
        QTextDocument doc;
        MarkdownRenderer::render(QStringLiteral("Plain *slanted* **heavy** ~~gone~~ `code`\n\n"
                                                "Visit www.example.com now\n\n"
                                                "- [x] done\n- [ ] open\n\n"
                                                "| A | B |\n|---|---|\n| one | two |\n"),
                                 &doc);
        QVERIFY(formatOf(doc, "slanted")->fontItalic());
        QCOMPARE(formatOf(doc, "heavy")->fontWeight(), int(QFont::Bold));
        QVERIFY(formatOf(doc, "gone")->fontStrikeOut());
        QVERIFY(formatOf(doc, "code")->background().style() != Qt::NoBrush);
        const auto link = formatOf(doc, "www.example.com");
        QVERIFY(link->isAnchor());
        QCOMPARE(link->anchorHref(), QStringLiteral("http://www.example.com"));
        QVERIFY(doc.toPlainText().contains(QStringLiteral("☑ done")));
        QVERIFY(doc.toPlainText().contains(QStringLiteral("☐ open")));
        QTextCursor cell = doc.find(QStringLiteral("two"));
        QVERIFY(cell.currentTable());
        QCOMPARE(cell.currentTable()->columns(), 2);
        QCOMPARE(cell.currentTable()->rows(), 2);
    }

    void rawHtmlIsOnlyText() {
        QTextDocument doc;
        MarkdownRenderer::render(QStringLiteral("<img src=x onerror=alert(1)>\n\nHi <b>there</b> <iframe src=y>"),
                                 &doc);
        const QString text = doc.toPlainText();
        QVERIFY(text.contains(QStringLiteral("<img src=x onerror=alert(1)>")));
        QVERIFY(text.contains(QStringLiteral("<b>there</b>")));
        QVERIFY(formatOf(doc, "there")->fontWeight() != QFont::Bold);
        QVERIFY(doc.toHtml().contains(QStringLiteral("&lt;iframe")));
    }

    void emptyAndOddInputRenderSafely() {
        QTextDocument doc;
        for (const char* source : {"", "\n\n\n", "# ", "|", "- [ ]", "> > > deep", "```\nunterminated", "\xff\xfe"}) {
            MarkdownRenderer::render(QString::fromUtf8(source), &doc);
            QVERIFY(doc.blockCount() >= 1);
        }
    }

    void aVideoThatCannotPlayLeavesTheRestOfThePage() {
        // Nothing listens here, so the video never plays: the player says so and the page stands.
        Page page;
        page.id = QStringLiteral("v");
        page.title = QStringLiteral("Watch this");
        page.imageURL = RelativeURL{QUrl(QStringLiteral("https://127.0.0.1:9/clip.mp4"))};
        PageView view(page, Page::Theme::plain);
        view.resize(390, 600);
        view.show();
        QVERIFY(view.loopingVideoPlayer());
        // Without GStreamer's plugins no player is made at all: the probe says so first.
        if (qEnvironmentVariableIsSet("QM_TEST_NO_MEDIA")) QCOMPARE(view.loopingVideoPlayer()->player(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!view.loopingVideoPlayer()->isAvailable(), QM::Test::eventTimeoutMs);
        QVERIFY(view.findChild<QWidget*>("videoUnavailable")->isVisible());
        QVERIFY(view.findChild<QWidget*>("pageTitle")->isVisible());
    }

    // The player's own words on why a video cannot play (they may carry the page's address)
    // show in the note's tip as written, markup or not.
    void aPlayersReasonShowsAsWritten_data() {
        QTest::addColumn<QString>("markup");
        for (const auto& markup : QM::Test::outsideMarkups()) QTest::newRow(markup.name) << markup.value;
    }
    void aPlayersReasonShowsAsWritten() {
        QFETCH(QString, markup);
        Page page;
        page.id = QStringLiteral("v");
        page.imageURL = RelativeURL{QUrl(QStringLiteral("https://127.0.0.1:9/clip.mp4"))};
        PageView view(page, Page::Theme::plain);
        view.resize(390, 600);
        view.show(); // the player is made here; its own answer waits for the event loop
        QMediaPlayer* player = view.loopingVideoPlayer()->player();
        if (!player) QSKIP("No media playback on this machine");
        emit player->errorOccurred(QMediaPlayer::ResourceError, markup);
        const QString tip = view.findChild<QWidget*>("videoUnavailable")->toolTip();
        // A tip is laid out as markup when it looks like markup, as a tool tip does.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip)) shown.setHtml(tip);
        else shown.setPlainText(tip);
        QCOMPARE(shown.toPlainText(), markup);
    }
};

QTEST_MAIN(MarkdownTest)
#include "MarkdownTest.moc"
