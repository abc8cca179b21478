#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "Harness/EventTimeout.h"
#include "UI/URLOpener.h"

// Pages on which the engine itself clicks a link the user did not aim at, beside the user's
// own presses that must still leave; the tests of both web views walk the one table. Each
// clicked link sets the title, so a row shows that its click happened.
namespace QM::Test {

struct LinkPress {
    const char* name;
    QByteArray body;
    // Real input to the page: "tap:<id>" presses and releases the pointer in the element's
    // middle; anything else is a key with its modifiers.
    QStringList steps;
    // The link that leaves, or empty when none may.
    QString opened;
};

inline QList<LinkPress> linkPresses() {
    const QByteArray hidden =
        " onclick=\"document.title = 'clicked'\""
        " style=\"position:absolute;left:0;top:0;width:1px;height:1px;opacity:0;overflow:hidden\"";
    const QByteArray visible = " onclick=\"document.title = 'clicked'\" style=\"display:block;height:80px\"";
    const QByteArray pageFocusesOnTab = "<script>addEventListener('keydown', function(e) {"
                                        "  if (e.key !== 'Tab') return;"
                                        "  e.preventDefault(); document.getElementById('call').focus(); });</script>";
    return {
        {"a label's click on its control in a hidden link",
         "<label id=\"label\" for=\"box\" style=\"display:block;height:80px\">Remember me</label>"
         "<a href=\"sms:+19005550100?body=STOP\"" +
             hidden + "><input type=\"checkbox\" id=\"box\"></a>",
         {"tap:label"},
         {}},
        {"Enter in a form whose button is in a hidden link",
         "<form onsubmit=\"return false\"><input id=\"field\" style=\"display:block;height:80px;width:300px\">"
         "<a href=\"mailto:premium@example.com?subject=Subscribe\"" +
             hidden + "><button>Send</button></a></form>",
         {"tap:field", "Return"},
         {}},
        {"Enter on a link the page focused from the user's focus",
         "<button id=\"start\" style=\"display:block;height:80px\" "
         "onfocus=\"document.getElementById('call').focus()\">Start</button>"
         "<a id=\"call\" href=\"tel:+19005550100\"" +
             hidden + ">call</a>",
         {"Tab", "Return"},
         {}},
        {"Enter on a link the page focused on the user's Tab",
         pageFocusesOnTab + "<a id=\"call\" href=\"tel:+19005550100\"" + hidden + ">call</a>",
         {"Tab", "Return"},
         {}},
        {"a hidden link's access key",
         "<a href=\"sms:+19005550100?body=STOP\" accesskey=\"k\"" + hidden + ">text</a>",
         {"Alt+K"},
         {}},
        {"the user's tap on a link",
         "<a id=\"link\" href=\"/next\"" + visible + "><span>Next</span></a>",
         {"tap:link"},
         "/next"},
        {"the user's Tab and Enter on a link",
         "<a id=\"link\" href=\"/next\"" + visible + ">Next</a>",
         {"Tab", "Return"},
         "/next"},
    };
}

// A page of the table: a probe to tap first at the top, the row's body, and a link the test
// taps last.
inline QByteArray linkPressPage(const QByteArray& body) {
    return "<div id=\"probe\" onpointerdown=\"document.title = 'input'\" style=\"height:60px\">probe</div>" + body +
           "<a id=\"after\" href=\"/after\" style=\"display:block;height:60px\">After</a>";
}

// The table's columns and rows, for a test's `_data` function.
inline void addLinkPressRows() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("opened");
    for (const auto& press : linkPresses()) QTest::newRow(press.name) << press.body << press.steps << press.opened;
}

namespace LinkPressDetail {

inline QVariant evaluate(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, Test::eventTimeoutMs);
    return result;
}

inline void tap(QWebEngineView* view, const QString& id) {
    const auto centre = evaluate(view->page(), "(function() { var r = document.getElementById('" + id +
                                                   "').getBoundingClientRect();"
                                                   " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                            .toList();
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {},
                      QPoint(int(centre.value(0).toDouble()), int(centre.value(1).toDouble())));
}

} // namespace LinkPressDetail

// Gives the loaded page the row's real input and returns the links that left. The link tapped
// last leaves after whatever the row's input sent out, so nothing is left on its way.
inline QList<QUrl> pressLinks(QWebEngineView* view, const QStringList& steps) {
    QList<QUrl> opened;
    UI::URLOpener::setHandler([&](const QUrl& url) {
        opened << url;
        return true;
    });
    view->window()->activateWindow();
    view->setFocus();
    // The first frame may still be on its way: tap until the page takes input.
    const auto takesInput = [&] { return view->page()->title() == QLatin1String("input"); };
    for (QDeadlineTimer deadline(Test::eventTimeoutMs); !takesInput() && !deadline.hasExpired();) {
        LinkPressDetail::tap(view, QStringLiteral("probe"));
        (void)QTest::qWaitFor(takesInput, 500);
    }
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("tap:"))) LinkPressDetail::tap(view, step.mid(4));
        else {
            const QKeyCombination key = QKeySequence(step)[0];
            QTest::keyClick(view->focusProxy(), key.key(), key.keyboardModifiers());
        }
    }
    const bool clicked =
        QTest::qWaitFor([&] { return view->page()->title() == QLatin1String("clicked"); }, Test::eventTimeoutMs);
    LinkPressDetail::tap(view, QStringLiteral("after"));
    (void)QTest::qWaitFor([&] { return !opened.isEmpty() && opened.last().path() == QLatin1String("/after"); },
                          Test::eventTimeoutMs);
    UI::URLOpener::setHandler({});
    if (!clicked) opened.prepend(QUrl(QStringLiteral("about:not-clicked")));
    return opened;
}

} // namespace QM::Test
