/*
 * Walks the sample host through a scripted tour of the kit's screens and saves a screenshot at
 * each stop. Each step names a widget object to wait for, an action, the later steps that depend
 * on that action and, optionally, a label text the widget must show. start captures the host and
 * launches the tap flow. next then arms a 100 ms poll for the current step; poll waits for its
 * widget and, after a settle delay, captures, acts and calls next again. Any failure ends the tour
 * with finished(false). After the last step, a check that the host heard of every close decides
 * the final result.
 */
#include "Tour.h"

#include <cstdio>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTest>

#include "SampleWindow.h"

namespace {
constexpr int settleMs = 900;        // entrance animations end well within this
constexpr int stepTimeoutMs = 30000; // the set-up waits of the canned reader are seconds long
} // namespace

Tour::Tour(SampleWindow* window, QString directory) : window_(window), directory_(std::move(directory)) {
    // Polls every 100 ms. Each step gives up stepTimeoutMs after next started it.
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &Tour::poll);
    // Fields in order: name, object name to wait for, action, dependent steps to skip if the
    // action is not built, and optional label text. Both reader steps wait on
    // screen.firstTimeSetup, and the second passes only once the ready text shows.
    steps_ = {
        {"start", "screen.start", [this] { return click("messagePrimaryAction", find("screen.start")); }, {}},
        {"loading", "screen.loading", [] { return true; }, {}},
        {"card education", "screen.cardEducation", [this] { return click("nextButton"); }, {}},
        {"phone education", "screen.phoneEducation", [this] { return click("nextButton"); }, {}},
        {"reader set-up", "screen.firstTimeSetup", [] { return true; }, {}},
        {"reader ready",
         "screen.firstTimeSetup",
         [] { return true; },
         {},
         QStringLiteral("Tap to Pay for iPhone\nis ready.")},
        {"presale",
         "screen.presale",
         [this] {
             // Closes the tipping notice, then types 1, 2, 3, 4 on the amount pad and charges.
             if (QWidget* notice = find("alert"))
                 for (auto* button : notice->findChildren<QAbstractButton*>("alertAction"))
                     if (button->text() == QStringLiteral("Close")) QTest::mouseClick(button, Qt::LeftButton);
             QWidget* presale = find("screen.presale");
             // A missing or disabled key returns false at once, so the charge button is never
             // pressed.
             for (const char* key : {"padKey_1", "padKey_2", "padKey_3", "padKey_4"})
                 if (!click(key, presale)) return false;
             return click("chargeButton", presale);
         },
         {"tip", "postsale"}},
        {"tip", "screen.tips", [this] { return click("noTipButton", find("screen.tips")); }, {"postsale"}},
        {"postsale", "screen.postsale", [this] { return click("dismissPostsaleButton", find("postsaleSheet")); }, {}},
        {"back to presale", "screen.presale", [this] { return click("transactionsButton"); }, {}},
        {"transactions", "screen.transactions", [] { return true; }, {}},
        {"payments list",
         "transactionsList",
         [this] {
             // Opens the first payment: the row under the first day's title.
             auto* list = qobject_cast<QListView*>(find("transactionsList"));
             // Fewer than two rows means no payment sits under the first title, so the step fails.
             if (!list || list->model()->rowCount() < 2) return false;
             const QRect row = list->visualRect(list->model()->index(1, 0));
             // Clicks the viewport at the row's centre, which is where the list view receives item
             // clicks.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
             return true;
         },
         {"transaction details"}},
        {"transaction details", "screen.transactionDetails", [this] { return click("navigationBackButton"); }, {}},
        {"back to transactions", "screen.transactions", [this] { return click("navigationBackButton"); }, {}},
        {"support",
         "screen.presale",
         [this] { return click("supportButton"); },
         {"support centre", "article", "support closed"}},
        {"support centre",
         "articleCellText",
         [this] {
             // Clicks the first visible article cell.
             QWidget* cell = find("articleCellText");
             if (!cell) return false;
             QTest::mouseClick(cell, Qt::LeftButton);
             return true;
         },
         {"article", "support closed"}},
        {"article", "articleScreen", [this] { return click("closeButton", find("articleScreen")); }, {}},
        {"support closed",
         "supportHomeScreen",
         [this] {
             // Escape goes back to the charge screen, as the back button would.
             QWidget* home = find("supportHomeScreen");
             if (!home) return false;
             QTest::keyClick(home, Qt::Key_Escape);
             return true;
         },
         {}},
        {"keyed charge",
         "screen.presale",
         [this] {
             // Types 2, 5 and keys the card in instead of tapping it.
             QWidget* presale = find("screen.presale");
             for (const char* key : {"padKey_2", "padKey_5"})
                 if (!click(key, presale)) return false;
             return click("manualCardEntryButton", presale);
         },
         {"keyed tip", "card form", "card processing", "keyed postsale"}},
        {"keyed tip",
         "screen.tips",
         [this] { return click("noTipButton", find("screen.tips")); },
         {"card form", "card processing", "keyed postsale"}},
        {"card form",
         "screen.manualCardEntry",
         [this] {
             QWidget* form = find("screen.manualCardEntry");
             // Each named field gets a fixed test value. A missing form or field fails the step
             // before the charge button is pressed.
             const std::pair<const char*, const char*> card[] = {{"cardholderNameField", "Sam Payer"},
                                                                 {"cardNumberField", "4111 1111 1111 1111"},
                                                                 {"expirationField", "12/39"},
                                                                 {"securityCodeField", "123"},
                                                                 {"zipCodeField", "94107"}};
             for (const auto& [name, value] : card) {
                 auto* field = form ? form->findChild<QLineEdit*>(name) : nullptr;
                 if (!field) return false;
                 field->setText(value);
             }
             return click("chargeButton", form);
         },
         {"card processing", "keyed postsale"}},
        {"card processing", "screen.manualCardProcessor", [] { return true; }, {}},
        {"keyed postsale",
         "screen.postsale",
         [this] { return click("dismissPostsaleButton", find("postsaleSheet")); },
         {}},
        {"close", "screen.presale", [this] { return closeFlow(find("tapToPayFlowController")); }, {}},
        // Back on the host once it heard of the close.
        {"host",
         "dismissalLabel",
         [this] { return startWebFeature(); },
         {"invoicing"},
         QStringLiteral("Dismissed: userInitiated")},
        {"invoicing", "webViewController", [this] { return closeFlow(find("webFeatureFlow")); }, {}},
    };
}

void Tour::start() {
    // Creates the screenshot directory, and any missing parents, before the first capture.
    QDir().mkpath(directory_);
    capture(QStringLiteral("host"));
    window_->startTapToPay();
    next();
}

void Tour::next() {
    // Advances first, then passes over every step whose name is in missing_.
    ++index_;
    // Skip the steps that an action this build could not do would have led to.
    while (index_ < steps_.size() && missing_.contains(steps_[index_].name)) ++index_;
    // After the last step, the poll stops, and the final screenshot and close check run after the
    // settle delay.
    if (index_ >= steps_.size()) {
        poll_.stop();
        // The host heard of the close.
        QTimer::singleShot(settleMs, this, [this] {
            capture(QStringLiteral("closed"));
            // The host heard of every close, once, with the merchant's reason.
            const bool closed =
                closes_ > 0 && window_->dismissals() == QStringList(closes_, QStringLiteral("userInitiated"));
            // Example: after two closes this passes only if dismissals is exactly userInitiated,
            // userInitiated. A different reason, an extra dismissal or a tour with no close at all
            // fails.
            if (!closed)
                std::fprintf(stderr, "tour: the host was told of %s after %d closes\n",
                             qPrintable(window_->dismissals().join(QStringLiteral(", "))), closes_);
            emit finished(closed);
        });
        return;
    }
    // Restarts the timeout clock for this step.
    waited_.start();
    poll_.start();
}

void Tour::poll() {
    const Step& step = steps_[index_];
    QWidget* screen = find(step.screen);
    // With a text set, the widget counts only if it, or a label inside it, shows exactly that
    // text.
    if (screen && !step.text.isEmpty()) {
        bool shows = false;
        QList<QLabel*> labels = screen->findChildren<QLabel*>();
        if (auto* label = qobject_cast<QLabel*>(screen)) labels << label;
        for (auto* label : labels)
            if (label->text() == step.text) shows = true;
        if (!shows) screen = nullptr;
    }
    if (!screen) {
        // No step of the road is declined: a declined sheet means the step failed, so say so now.
        if (find(QStringLiteral("declinedScreen"))) {
            poll_.stop();
            std::fprintf(stderr, "tour: the charge was declined before the %s screen\n", qPrintable(step.name));
            emit finished(false);
            return;
        }
        // Still within the timeout, so polling continues.
        if (waited_.elapsed() < stepTimeoutMs) return;
        poll_.stop();
        std::fprintf(stderr, "tour: the %s screen never showed\n", qPrintable(step.name));
        emit finished(false);
        return;
    }
    // Stops polling before the delayed action, so each step is handled once.
    poll_.stop();
    QTimer::singleShot(settleMs, this, [this] {
        const Step& current = steps_[index_];
        capture(current.name);
        QWidget* shown = find(current.screen);
        // Any descendant whose object name starts with pendingScreen. marks the shown widget as a
        // placeholder.
        const bool pending =
            shown && !shown->findChildren<QObject*>(QRegularExpression(QStringLiteral("^pendingScreen\\."))).isEmpty();
        if (!current.act()) {
            // A real screen whose control is missing or disabled is a failed step, not a
            // missing one: else a tour that never charged would pass.
            if (!pending) {
                std::fprintf(stderr, "tour: the %s screen did not take its step\n", qPrintable(current.name));
                emit finished(false);
                return;
            }
            std::fprintf(stderr, "tour: %s is not part of this build (placeholder screen); skipping %s\n",
                         qPrintable(current.name), qPrintable(current.dependents.join(", ")));
            // The failed step is recorded with a suffix that matches no step name. Its dependents
            // match exactly, so next skips them.
            missing_ << current.name + QStringLiteral(" (action)") << current.dependents;
        }
        next();
    });
}

QWidget* Tour::find(const QString& objectName) const {
    // Returns the first visible match among the window's descendants, or null if there is none.
    for (QWidget* widget : window_->findChildren<QWidget*>(objectName))
        if (widget->isVisible()) return widget;
    return nullptr;
}

bool Tour::closeFlow(QWidget* flow) {
    // closes_ counts only closes that a click actually made, and the final check compares it with
    // dismissals.
    if (!flow || !click(QStringLiteral("closeButton"), flow)) return false;
    ++closes_;
    return true;
}

bool Tour::startWebFeature() {
    // The web feature logs in for real, against the tour's own backend.
    qputenv("QM_API_BASE_URL", backend_.apiBaseURL().toString().toUtf8());
    auto* provider = window_->findChild<QComboBox*>(QStringLiteral("providerChoice"));
    if (!provider) return false;
    // Selects the live item by its text.
    provider->setCurrentIndex(provider->findText(QStringLiteral("live backend")));
    return click(QStringLiteral("startInvoicingButton"));
}

bool Tour::click(const QString& objectName, QWidget* within) {
    QWidget* root = within ? within : window_;
    // Takes the first visible, enabled button with that name under root, which is the window when
    // within is null.
    for (auto* button : root->findChildren<QAbstractButton*>(objectName)) {
        if (!button->isVisible() || !button->isEnabled()) continue;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    return false;
}

void Tour::capture(const QString& name) {
    // The counter rises before use, is padded to two digits, and spaces become dashes: shot 3
    // named card education is saved as 03-card-education.png.
    const QString file = QDir(directory_)
                             .filePath(QStringLiteral("%1-%2.png")
                                           .arg(++shot_, 2, 10, QLatin1Char('0'))
                                           .arg(QString(name).replace(QLatin1Char(' '), QLatin1Char('-'))));
    // Renders the host window and its child widgets into the saved image.
    window_->grab().save(file);
    std::printf("tour: %s\n", qPrintable(file));
}
