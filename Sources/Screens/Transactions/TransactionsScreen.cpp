/*
 * Shows the payments list as a stack of four pages (loading, failure, empty and the list) and
 * switches pages on each state the store publishes. Rendering keeps the model in step with the
 * fetched list, keeps the keyboard's current row on the same payment across reloads, and shows a
 * small refresh mark while a fetch runs over content. User input goes back to the store as
 * actions. Try Again, a pull on the list or empty page, and the refresh key each send a fetch. A
 * click, Return or Space on a row sends a selection. Analytics fire when the page changes on
 * screen and when the view appears.
 */
#include "Screens/Transactions/TransactionsScreen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Screens/Common/Spinner.h"
#include "Screens/Namespace.h"
#include "Screens/Transactions/TransactionListModel.h"
#include "Screens/Transactions/TransactionRowDelegate.h"
#include "Screens/Transactions/TransactionSymbols.h"
#include "UI/ButtonStyle.h"
#include "UI/Keys.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

namespace {

// How far a list at its top is pulled down before it reloads.
constexpr int kPullDistance = 70;

// Builds a centred, word-wrapped label for the status pages. `scale` multiplies the inherited
// point size, and `color` goes to the WindowText role. Example: 1.6 on a 10 pt font gives 16 pt.
QLabel* pageText(const QString& value, const char* name, QWidget* parent, qreal scale, bool bold, const QColor& color) {
    auto* l = new UI::PlainLabel(value, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont font = l->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
}

} // namespace

TransactionsScreen::TransactionsScreen(std::shared_ptr<TransactionsViewStore::Store> store, const Style& style,
                                       QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("transactionsScreen"));
    QPalette background = palette();
    background.setColor(QPalette::Window, UI::SystemColors::secondaryBackground());
    setPalette(background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The refresh mark sits above the stack, not inside it, so it can show while the list or empty
    // page stays visible. It starts hidden, and render decides when to show it.
    refreshMark_ = new ActivityIndicator(this);
    refreshMark_->setObjectName(QStringLiteral("refreshIndicator"));
    refreshMark_->hide();
    layout->addWidget(refreshMark_, 0, Qt::AlignHCenter);

    // The loading page is added first, so it is current from the start, matching content_'s
    // initial value. render picks pages by pointer, so the order of the other pages does not
    // matter.
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_, 1);

    loading_ = new QWidget(pages_);
    loading_->setObjectName(QStringLiteral("transactionsLoading"));
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ActivityIndicator(loading_), 0, Qt::AlignHCenter);
    loadingColumn->addWidget(
        pageText(tr("Loading Payments\u2026"), "loadingPaymentsText", loading_, 1.0, false, Qt::gray));
    loadingColumn->addStretch(1);
    pages_->addWidget(loading_);

    failure_ = new QWidget(pages_);
    failure_->setObjectName(QStringLiteral("transactionsFailure"));
    auto* failureColumn = new QVBoxLayout(failure_);
    failureColumn->setContentsMargins(36, 0, 36, 0);
    failureColumn->setSpacing(0);
    failureColumn->addSpacing(200);
    failureColumn->addWidget(
        pageText(tr("Payments didn't load"), "failureTitle", failure_, 1.6, true, UI::SystemColors::label()));
    failureColumn->addSpacing(20);
    failureColumn->addWidget(pageText(tr("Try again or check back later"), "failureMessage", failure_, 1.0, false,
                                      UI::SystemColors::label()));
    failureColumn->addSpacing(46);
    auto* tryAgain = new QPushButton(tr("Try Again"), failure_);
    tryAgain->setObjectName(QStringLiteral("tryAgainButton"));
    UI::ButtonStyle::secondary().apply(tryAgain);
    failureColumn->addWidget(tryAgain);
    failureColumn->addStretch(1);
    pages_->addWidget(failure_);

    // The empty page is wrapped in a scroll area so that watchPull can watch its viewport, letting
    // a pull reload it just like the list.
    auto* emptyScroll = new QScrollArea(pages_);
    emptyScroll->setObjectName(QStringLiteral("transactionsEmpty"));
    emptyScroll->setWidgetResizable(true);
    emptyScroll->setFrameShape(QFrame::NoFrame);
    auto* emptyPage = new QWidget(emptyScroll);
    emptyPage->setAutoFillBackground(true);
    emptyPage->setPalette(background);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setSpacing(0);
    emptyColumn->addSpacing(100);
    auto* money = new UI::PlainLabel(emptyPage);
    money->setObjectName(QStringLiteral("moneyImage"));
    money->setPixmap(TransactionSymbols::money(120, UI::SystemColors::secondaryLabel(), devicePixelRatioF()));
    emptyColumn->addWidget(money, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(52);
    emptyColumn->addWidget(pageText(tr("You haven't received any payments yet"), "emptyTitle", emptyPage, 1.6, true,
                                    UI::SystemColors::secondaryLabel()));
    emptyColumn->addSpacing(40);
    emptyColumn->addWidget(pageText(tr("Payments and refunds will show up here"), "emptyMessage", emptyPage, 1.0, false,
                                    UI::SystemColors::secondaryLabel()));
    emptyColumn->addStretch(1);
    emptyScroll->setWidget(emptyPage);
    empty_ = emptyScroll;
    pages_->addWidget(empty_);

    list_ = new QListView(pages_);
    list_->setObjectName(QStringLiteral("transactionsList"));
    list_->setFrameShape(QFrame::NoFrame);
    // Rows are not assumed to share one height, so the view asks the delegate for each row's size.
    list_->setUniformItemSizes(false);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With no selection, a click only sends a selection and does not highlight anything. The
    // current index still tracks the keyboard position.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    // Below the last row the screen's grouped background goes on, as between the days.
    QPalette listBackground = list_->palette();
    listBackground.setColor(QPalette::Base, UI::SystemColors::secondaryBackground());
    list_->setPalette(listBackground);
    model_ = new TransactionListModel(QLocale(), QTimeZone::systemTimeZone(), list_);
    list_->setModel(model_);
    list_->setItemDelegate(new TransactionRowDelegate(
        UI::ButtonStyle::primary(style), UI::StyleSheet::ringColor(UI::ButtonStyle::primary(style)), list_));
    pages_->addWidget(list_);

    // This calls the store directly rather than refresh(), so refreshing_ stays unset and the
    // refresh mark is not forced on.
    connect(tryAgain, &QPushButton::clicked, this, [this] { store_->send(TapToPay::Actions::FetchTransactions{}); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
    // Return opens the row the keys are on (Up and Down move it).
    list_->installEventFilter(this);
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key fires only while focus is inside this screen.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] { refresh(); });
    // Mouse presses and moves arrive at a scroll area's viewport, so the filter is installed there
    // rather than on the area itself.
    watchPull(list_);
    watchPull(empty_);

    // The subscription is set up last so that every page and the model exist before any state is
    // rendered.
    subscription_ =
        store_->statePublisher().subscribe([this](const TransactionsViewStore::ViewState& state) { render(state); });
}

void TransactionsScreen::open(int row) {
    // If transactionAt returns null, as for a row without a payment or an invalid index, nothing
    // is sent.
    if (const Transaction* t = model_->transactionAt(row)) store_->send(TapToPay::Actions::SelectTransaction{*t});
}

void TransactionsScreen::giveListTheKeys() {
    // This runs only while the list page is current and on screen; otherwise focus would go to a
    // hidden widget.
    if (content_ != Content::list || !isVisibleOnScreen()) return;
    if (!model_->transactionAt(list_->currentIndex().row())) {
        const int row = model_->rowOf({});
        // A negative row leaves the current index unchanged.
        if (row >= 0) list_->setCurrentIndex(model_->index(row));
    }
    list_->setFocus(Qt::OtherFocusReason);
}

void TransactionsScreen::refresh() {
    // A second pull or key press while a reload runs is ignored. refreshing_ is cleared only in
    // render, once the state stops loading.
    if (refreshing_) return;
    refreshing_ = true;
    refreshMark_->show();
    store_->send(TapToPay::Actions::FetchTransactions{});
    // A fetch that did not start leaves nothing to wait for.
    render(store_->state());
}

void TransactionsScreen::render(const TransactionsViewStore::ViewState& state) {
    const auto& loadable = state.transactionsState;
    Content content = Content::loading;
    // A state that holds a list shows the empty page or the list. Anything else stays on the
    // loading page, unless the first load failed.
    if (const auto list = loadable.value()) {
        content = list->isEmpty() ? Content::empty : Content::list;
        // The model is reset only when the list differs from the one last shown, so a republished
        // identical state neither resets it nor moves the current row.
        if (!shownList_ || *shownList_ != *list) {
            shownList_ = *list;
            // The keys stay on the same payment through a reload.
            const Transaction* current = model_->transactionAt(list_->currentIndex().row());
            // The id is read before setTransactions, because afterwards the same row number may
            // hold another payment.
            const QUuid currentID = current ? current->id() : QUuid();
            model_->setTransactions(*list);
            // If the payment is no longer in the list, rowOf returns a negative row and the
            // current index is not set here.
            if (const int row = model_->rowOf(currentID); row >= 0) list_->setCurrentIndex(model_->index(row));
        }
    } else if (const auto* initial = loadable.initialLoad();
               initial && std::holds_alternative<std::decay_t<decltype(*initial)>::Failed>(initial->kind)) {
        content = Content::failure;
    }
    // The reload ends with any answer; one that closes the flow leaves it loading until the flow is gone.
    if (refreshing_ && !state.isLoading()) refreshing_ = false;
    // The mark turns over a list on show for a pull and for a reload the flow starts itself
    // (the way back from a payment), so an old status is never shown as if it were current.
    refreshMark_->setVisible(refreshing_ || (state.isLoading() && content != Content::loading));
    // changed is computed before content_ is overwritten. Analytics and focus follow a change of
    // page, not every state.
    const bool changed = content != content_;
    content_ = content;
    // The casts give the conditional one common type, since empty_ and list_ are declared as
    // different pointer types.
    pages_->setCurrentWidget(content == Content::loading   ? loading_
                             : content == Content::failure ? failure_
                             : content == Content::empty   ? static_cast<QWidget*>(empty_)
                                                           : static_cast<QWidget*>(list_));
    // While off screen, nothing is tracked here; viewDidAppear tracks and focuses when the view
    // later appears.
    if (changed && isVisibleOnScreen()) {
        trackAppearance();
        giveListTheKeys();
    }
}

void TransactionsScreen::viewDidAppear() {
    trackAppearance();
    giveListTheKeys();
}

void TransactionsScreen::trackAppearance() {
    // The list page sends ViewedScreen and VisitedTransactions{false}. The empty page sends only
    // VisitedTransactions{true}. The loading and failure pages send nothing.
    if (content_ == Content::list) {
        store_->environment().tracker.track(
            AnalyticsEvents::ViewedScreen{TrackedScreen::of(TrackedScreen::Kind::payments), std::nullopt});
        store_->environment().tracker.track(AnalyticsEvents::VisitedTransactions{false});
    } else if (content_ == Content::empty) {
        store_->environment().tracker.track(AnalyticsEvents::VisitedTransactions{true});
    }
}

void TransactionsScreen::watchPull(QAbstractScrollArea* area) { area->viewport()->installEventFilter(this); }

bool TransactionsScreen::eventFilter(QObject* watched, QEvent* event) {
    // Return or Space on the list is consumed after opening the current row, so the view does not
    // act on the key as well.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space opens the current payment too, as it presses the kit's other stops.
        if (UI::Keys::isEnter(key) || UI::Keys::isSpace(key)) {
            open(list_->currentIndex().row());
            return true;
        }
    }
    // Pulls are watched on both the list's and the empty page's viewports. area is whichever of
    // the two received the event.
    const bool onPage = watched == list_->viewport() || watched == empty_->viewport();
    if (onPage) {
        auto* area = watched == list_->viewport() ? static_cast<QAbstractScrollArea*>(list_) : empty_;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // A pull starts only on a list scrolled to its top.
            const auto* press = static_cast<QMouseEvent*>(event);
            // A pull begins only when the area is scrolled to its top (value equals minimum). A
            // press anywhere else clears any earlier start.
            if (area->verticalScrollBar()->value() == area->verticalScrollBar()->minimum())
                pullStart_ = press->position().toPoint();
            else pullStart_.reset();
            break;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            // A pull needs the left button held and a downward travel of at least kPullDistance
            // from the press point. Example: a press at y 10 and a move to y 80 gives 70, which
            // triggers a refresh. The start is reset and the move consumed, so one pull reloads
            // only once.
            if (pullStart_ && (move->buttons() & Qt::LeftButton) &&
                move->position().y() - pullStart_->y() >= kPullDistance) {
                pullStart_.reset();
                refresh();
                return true;
            }
            break;
        }
        // Releasing the button ends any pull that had not yet reached the distance.
        case QEvent::MouseButtonRelease: pullStart_.reset(); break;
        default: break;
        }
    }
    // Every event not consumed above, including the key presses and pull events just handled,
    // still goes to the base filter.
    return UI::ViewController::eventFilter(watched, event);
}

} // namespace QM::Screens
