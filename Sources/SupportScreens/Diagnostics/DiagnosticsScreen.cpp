/*
 * Builds the diagnostics page in a scrolling, readable-width column. At the top is a block of
 * device, version, identity and processor rows, then one reachability row per host from the host
 * sections, then a block of log links. Host rows are made once; refresh clears and refills only
 * the two nested layouts. It runs at construction and, coalesced to one per event-loop turn, after
 * each change the source announces.
 */
#include "SupportScreens/Diagnostics/DiagnosticsScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <Quillmark/QM.h>

#include "Core/Log.h"
#include "Platform/Device/DeviceInfo.h"
#include "Processors/TriPOS/TriPOS.h"
#include "SupportScreens/Diagnostics/DiagnosticsHosts.h"
#include "SupportScreens/Diagnostics/DomainRow.h"
#include "SupportScreens/Diagnostics/LogScreen.h"
#include "SupportScreens/Diagnostics/ProcessorName.h"
#include "SupportScreens/Namespace.h"
#include "UI/NavigationController.h"
#include "UI/PlainLabel.h"
#include "UI/ReadableColumn.h"
#include "UI/ScrollingContent.h"

namespace QM::SupportScreens::DiagnosticsAndLogs {

namespace {

// Headers are upper-cased and drawn in the placeholder colour, with extra top margin to separate
// sections.
QLabel* header(const QString& text, QWidget* parent) {
    auto* label = new UI::PlainLabel(text.toUpper(), parent);
    label->setObjectName(QStringLiteral("sectionHeader"));
    label->setContentsMargins(12, 16, 12, 4);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void clear(QLayout* layout) {
    // takeAt(0) empties the layout front to back. Widgets are scheduled with deleteLater, so they
    // go on a later event-loop turn, and nested layouts are emptied before their item is freed.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l = item->layout()) clear(l);
        delete item;
    }
}

// The caption label is added when the caption is non-null, even if it is empty. The height is 52
// with a caption and 36 without; the SDK link passes a null QString.
QPushButton* logLink(const QString& title, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("logLink"));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(12, 6, 12, 6);
    auto* titleLabel = new UI::PlainLabel(title, button);
    titleLabel->setObjectName(QStringLiteral("logLinkTitle"));
    column->addWidget(titleLabel);
    if (!caption.isNull()) {
        auto* captionLabel = new UI::PlainLabel(caption, button);
        captionLabel->setObjectName(QStringLiteral("logLinkCaption"));
        QFont font = captionLabel->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        captionLabel->setFont(font);
        captionLabel->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(captionLabel);
    }
    button->setMinimumHeight(caption.isNull() ? 36 : 52);
    return button;
}

} // namespace

// Every case-sensitive occurrence of the bundle ID is removed, then whitespace is trimmed.
// "com.example.app reader.log" with bundle "com.example.app" gives "reader.log"; an empty bundle
// ID leaves the name unchanged.
QString DiagnosticsScreen::fileCaption(const QUrl& file, const QString& bundleID) {
    QString name = file.fileName();
    if (!bundleID.isEmpty()) name.remove(bundleID, Qt::CaseSensitive);
    return name.trimmed();
}

DiagnosticsScreen::DiagnosticsScreen(Source source, QWidget* parent)
    : UI::ViewController(parent), source_(std::move(source)) {
    setObjectName(QStringLiteral("diagnosticsScreen"));
    setTitle(tr("Diagnostics & Logs"));
    auto* content = UI::addScrollingContent(this);
    UI::ReadableColumn::keep(this);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);

    // The info block is a nested layout added first, so refreshed rows stay above the host
    // sections.
    infoSections_ = new QVBoxLayout();
    column->addLayout(infoSections_);
    // The domain rows are made once, so their watches survive the list's refreshes.
    for (const HostSection& section : diagnosticsHostSections()) {
        column->addWidget(header(section.header, content));
        for (const QString& host : section.hosts) column->addWidget(new DomainRow(host, content));
    }
    column->addWidget(header(tr("Logs"), content));
    logs_ = new QVBoxLayout();
    column->addLayout(logs_);
    column->addStretch(1);

    refresh();
    // Without observe, the page is filled once and never refreshes.
    if (source_.observe) {
        subscription_ = source_.observe([this] {
            // Announced before the change: read the new state once the send is over.
            if (refreshQueued_) return;
            // Announcements within one turn collapse into a single refresh. The zero-delay timer
            // is bound to this screen, so it does not fire once the screen is gone.
            refreshQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                refreshQueued_ = false;
                refresh();
            });
        });
    }
}

QWidget* DiagnosticsScreen::infoRow(const QString& title, const QString& detail) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("infoRow"));
    row->setProperty("title", title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    auto* titleLabel = new UI::PlainLabel(title, row);
    titleLabel->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(titleLabel);
    layout->addStretch(1);
    auto* value = new UI::PlainLabel(detail, row);
    value->setObjectName(QStringLiteral("infoValue"));
    // Support staff read the whole value (an id, an e-mail): one too long for the row wraps,
    // a word too long for a line breaks where the line ends.
    value->setWordWrap(true);
    layout->addWidget(value);
    return row;
}

void DiagnosticsScreen::refresh() {
    clear(infoSections_);
    infoSections_->addWidget(header(tr("Device Information"), this));
    infoSections_->addWidget(infoRow(QStringLiteral("Device Name"), QSysInfo::machineHostName()));
    infoSections_->addWidget(infoRow(QStringLiteral("Device Model"), DeviceInfo::modelIdentifier()));
    infoSections_->addWidget(infoRow(QStringLiteral("iOS Version"), DeviceInfo::systemVersion()));
    infoSections_->addWidget(header(tr("Quillmark"), this));
    infoSections_->addWidget(infoRow(QStringLiteral("Version"), QM::version()));
    infoSections_->addWidget(infoRow(QStringLiteral("Build"), QM::build()));
    infoSections_->addWidget(header(tr("Identity"), this));
    // With no tracker service, identity is empty and the three identity rows show "None".
    const auto identity = source_.tracker.identity();
    const QString none = QStringLiteral("None");
    infoSections_->addWidget(infoRow(QStringLiteral("User ID"), identity ? identity->id : none));
    infoSections_->addWidget(infoRow(QStringLiteral("Mode"), identity ? identity->mode.description() : none));
    infoSections_->addWidget(infoRow(QStringLiteral("E-mail"), identity ? identity->email : none));
    infoSections_->addWidget(
        infoRow(QStringLiteral("Processor"), processorName(source_.login ? source_.login() : std::nullopt)));

    clear(logs_);
    const QString kitLog = Log::shared().text(); // taken now, as the link is built
    auto* sdkLog = logLink(tr("View SDK log"), QString(), this);
    sdkLog->setObjectName(QStringLiteral("sdkLogLink"));
    // The lambda holds the captured text, so the log screen shows the log as of the last refresh,
    // not as of the tap.
    connect(sdkLog, &QPushButton::clicked, this, [this, kitLog] {
        // With no navigation controller above this screen, a tap does nothing.
        if (auto* nav = navigationController()) nav->pushViewController(new LogScreen(LogInput::string(kitLog)));
    });
    logs_->addWidget(sdkLog);
    const QString bundleID = DeviceInfo::hostBundleIdentifier();
    // Adds one link per processor log file, captioned by fileCaption with the host bundle ID
    // removed. Each link's file URL is kept as a property.
    for (const QUrl& file : TriPOS::logFileURLs()) {
        auto* link = logLink(tr("View processor log"), fileCaption(file, bundleID), this);
        link->setProperty("file", file.toString());
        connect(link, &QPushButton::clicked, this, [this, file] {
            if (auto* nav = navigationController()) nav->pushViewController(new LogScreen(LogInput::url(file)));
        });
        logs_->addWidget(link);
    }
}

} // namespace QM::SupportScreens::DiagnosticsAndLogs
