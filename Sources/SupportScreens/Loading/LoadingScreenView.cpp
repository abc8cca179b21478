/*
 * Drives the loading screen from a LoadingScreenContent value. display picks one of four layouts,
 * and rebuild replaces the body widget only when that layout, or the page set of a compact layout,
 * changes; fill then writes title, message and progress into whatever labels and bar the current
 * body holds. The layout choice reads the package through source_ on every call, so the compact
 * carousel layout appears only while the package knows the content's page set. title_, message_,
 * progress_ and carousel_ are cleared on each rebuild and stay null for the empty and failure
 * layouts, which is what fill checks before writing.
 */
#include "SupportScreens/Loading/LoadingScreenView.h"

#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "SupportContent/PackageManager.h"
#include "SupportScreens/Common/SupportPhone.h"
#include "SupportScreens/Namespace.h"
#include "SupportScreens/PageSet/PageSetView.h"
#include "SupportScreens/Common/MessageActionView.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"

namespace QM::SupportScreens {

// Default wiring: the shared package manager's current package and the system clock, handed to the
// constructor below.
LoadingScreenView::LoadingScreenView(QWidget* parent)
    : LoadingScreenView([] { return SupportContent::Package::Manager::shared().package(); }, SystemClock::shared(),
                        parent) {}

// Only the outer zero-margin column is made here; the body is added on the first display, because
// body_ starts null.
LoadingScreenView::LoadingScreenView(PackageSource source, std::shared_ptr<Clock> clock, QWidget* parent)
    : UI::ViewController(parent), source_(std::move(source)), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("loadingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QString LoadingScreenView::callUsTitle() {
    // The number runs into "for assistance." as the wording has it.
    return QStringLiteral("If this problem persists, call us toll-free at ") + SupportPhone::formatted() +
           QStringLiteral("for assistance.");
}

// Layout rule: any kind other than loading gives empty; loading with isFailure gives failure;
// otherwise compact when the package holds content.pageSetKey, else full. Example: kind loading,
// not failing, key "a", package sets {a} gives compact; the same with no package gives full.
void LoadingScreenView::display(const LoadingScreenContent& content) {
    Layout layout = Layout::empty;
    if (content.kind == LoadingScreenContent::Kind::loading) {
        if (content.isFailure) {
            layout = Layout::failure;
        } else {
            // The package is read at each draw; the manager itself is not followed.
            const auto package = source_ ? source_() : std::nullopt;
            // An empty source_ or a missing package counts as not holding the set, so the full
            // layout is used.
            layout = package && package->pageSetsByID().contains(content.pageSetKey) ? Layout::compact : Layout::full;
        }
    }
    // Only a new layout or page set rebuilds; text and progress change in place, so the
    // carousel keeps turning.
    if (!body_ || layout != layout_ || (layout == Layout::compact && content.pageSetKey != builtPageSetKey_))
        rebuild(layout, content);
    // Stored before fill so content() reports the value now shown, whether or not a rebuild
    // happened.
    content_ = content;
    fill(content);
}

// Swaps the whole body for a fresh one; the old body is deleted by the event loop later, and the
// pointers into it are cleared at once so fill only ever writes to the new widgets.
void LoadingScreenView::rebuild(Layout layout, const LoadingScreenContent& content) {
    if (body_) body_->deleteLater();
    title_ = message_ = nullptr;
    progress_ = nullptr;
    carousel_ = nullptr;
    layout_ = layout;
    // Remembered so display can tell when a compact layout needs a carousel for a different key.
    builtPageSetKey_ = content.pageSetKey;
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("loadingBody"));
    // The constructor's QVBoxLayout is the only layout set on this widget, which is what makes
    // this cast hold.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    // The empty layout is a blank body; title_ stays null, so fill does nothing.
    if (layout == Layout::empty) return;

    if (layout == Layout::failure) {
        column->addStretch(1);
        auto* card = new MessageActionView(
            tr("Something Went Wrong"), tr("Please try again"), MessageActionView::SourceDomain::tapToPay, std::nullopt,
            std::nullopt, MessageActionView::Action{callUsTitle(), [] { SupportPhone::callSupport(); }}, body_);
        // Both the card and the appeared handler report through tracker_; the handler reads
        // tracker_ at the moment the card appears.
        card->setTracker(tracker_);
        connect(card, &MessageActionView::appeared, this,
                [this] { tracker_.track(AnalyticsEvents::SomethingWentWrong{QStringLiteral("LoadingScreen")}); });
        column->addWidget(card);
        column->addStretch(1);
        return;
    }

    // Compact puts the text at the top and gives the carousel the remaining height; full centres
    // text and bar between two equal stretches.
    const bool compact = layout == Layout::compact;
    if (!compact) column->addStretch(1);
    title_ = new UI::PlainLabel(body_);
    title_->setObjectName(QStringLiteral("loading-title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    // Compact text is smaller: the title is 1.1 times the base size against 1.6, and the message
    // 0.95 against 1.3.
    titleFont.setPointSizeF(titleFont.pointSizeF() * (compact ? 1.1 : 1.6));
    title_->setFont(titleFont);
    column->addWidget(title_);
    message_ = new UI::PlainLabel(body_);
    message_->setObjectName(QStringLiteral("loading-message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    QFont messageFont = message_->font();
    messageFont.setPointSizeF(messageFont.pointSizeF() * (compact ? 0.95 : 1.3));
    message_->setFont(messageFont);
    message_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(message_);
    progress_ = new QProgressBar(body_);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 100);
    UI::StyleSheet::styleWorkingProgress(progress_);
    auto* padded = new QVBoxLayout();
    padded->setContentsMargins(20, 20, 20, 20);
    padded->addWidget(progress_);
    column->addLayout(padded);
    column->addStretch(compact ? 0 : 1);
    if (compact) {
        // The carousel gets its own copy of source_ and the same clock_, so it reads the package
        // by itself when it is shown.
        carousel_ = new PageSetView(
            content.pageSetKey, SupportContent::Page::Theme::card, clock_,
            [source = source_] { return source ? source() : std::nullopt; }, body_);
        column->addWidget(carousel_, 1);
    }
}

// Writes content into the current body's widgets; for the empty and failure layouts title_ is null
// and nothing is written.
void LoadingScreenView::fill(const LoadingScreenContent& content) {
    if (!title_) return;
    title_->setText(content.title);
    message_->setText(content.message.value_or(QString()));
    message_->setVisible(content.message.has_value());
    // A missing progress is drawn as 5 out of 100.
    const int value = content.progress.value_or(5);
    // One move at a time: a move still running toward an older value would hold the bar behind the text.
    for (auto* running : progress_->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        running->stop();
    // Jumps straight to the value on a bar that has none yet (negative) or while the view is
    // hidden; otherwise slides there over 250 ms. Example: bar at 40, new progress 70, view
    // visible: a 250 ms animation from 40 to 70.
    if (progress_->value() < 0 || !isVisible()) {
        progress_->setValue(value);
    } else {
        // Parented to progress_ so the findChildren loop above finds it, and DeleteWhenStopped
        // frees it whether it finishes or is stopped.
        auto* animation = new QPropertyAnimation(progress_, "value", progress_);
        animation->setDuration(250);
        animation->setEndValue(value);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

} // namespace QM::SupportScreens
