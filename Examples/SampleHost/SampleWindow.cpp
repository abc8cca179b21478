#include "SampleWindow.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <Quillmark/Quillmark.h>

#include "Core/Log.h"
#include "SampleFlow.h"

SampleWindow::SampleWindow(QWidget* parent) : QTabWidget(parent) {
    setWindowTitle(QStringLiteral("Quillmark sample host"));
    const QM::Configuration& configuration = QM::Configuration::defaultConfiguration();

    auto* about = new QWidget;
    about->setObjectName(QStringLiteral("aboutTab"));
    auto* form = new QFormLayout(about);
    auto addRow = [form](const QString& label, const QString& value) {
        auto* text = new QLabel(value);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, text);
    };
    addRow(QStringLiteral("Kit version"), QM::version() + QStringLiteral(" (") + QM::build() + QStringLiteral(")"));
    addRow(QStringLiteral("Mode"), configuration.mode.description());
    addRow(QStringLiteral("Backend"), configuration.mode.tapToPayServiceURL().toString());
    addRow(QStringLiteral("User agent"), QM::userAgent());
    addRow(QStringLiteral("Tap to Pay"), QM::supportsTapToPay() ? QStringLiteral("supported")
                                                                : QStringLiteral("not supported on this device"));
    addTab(about, QStringLiteral("Kit"));

    flow_ = new SampleFlow;
    addTab(flow_, QStringLiteral("Tap to Pay"));

    auto* logPage = new QWidget;
    auto* logLayout = new QVBoxLayout(logPage);
    log_ = new QPlainTextEdit;
    log_->setObjectName(QStringLiteral("logView"));
    log_->setReadOnly(true);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"));
    connect(refresh, &QPushButton::clicked, this, &SampleWindow::refreshLog);
    logLayout->addWidget(log_);
    logLayout->addWidget(refresh);
    addTab(logPage, QStringLiteral("Log"));
    refreshLog();
}

void SampleWindow::refreshLog() { log_->setPlainText(QM::Log::shared().text()); }

void SampleWindow::capture(const QString& directory, const QString& name) {
    refreshLog();
    const QString path = directory + QLatin1Char('/') + name + QStringLiteral(".png");
    grab().save(path);
}

void SampleWindow::captureScreens(const QString& directory, std::function<void()> done) {
    // A short tour: the kit's facts, the flow as it starts, loads and charges, then the log.
    QTimer::singleShot(300, this, [this, directory] {
        setCurrentIndex(0);
        capture(directory, QStringLiteral("1-kit"));
        setCurrentWidget(flow_);
        flow_->start();
        capture(directory, QStringLiteral("2-flow-loading"));
    });
    QTimer::singleShot(4000, this, [this] { flow_->next(); });
    QTimer::singleShot(4500, this, [this] { flow_->next(); });
    QTimer::singleShot(8000, this, [this, directory] {
        capture(directory, QStringLiteral("3-flow-ready"));
        flow_->charge();
    });
    QTimer::singleShot(14000, this, [this, directory, done] {
        capture(directory, QStringLiteral("4-flow-charged"));
        setCurrentIndex(count() - 1);
        capture(directory, QStringLiteral("5-log"));
        flow_->close();
        done();
    });
}
