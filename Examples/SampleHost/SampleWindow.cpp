#include "SampleWindow.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <Quillmark/Quillmark.h>

#include "Core/Log.h"

SampleWindow::SampleWindow(QWidget* parent) : QTabWidget(parent) {
    setWindowTitle(QStringLiteral("Quillmark sample host"));
    const QM::Configuration& configuration = QM::Configuration::defaultConfiguration();
    QM::Log::shared().log(QStringLiteral("*** Starting with mode: ") + configuration.mode.description(),
                          QM::Log::Severity::info);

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

void SampleWindow::captureScreens(const QString& directory, std::function<void()> done) {
    QTimer::singleShot(300, this, [this, directory, done] {
        for (int i = 0; i < count(); ++i) {
            setCurrentIndex(i);
            refreshLog();
            const QString path = directory + QStringLiteral("/%1-%2.png").arg(i).arg(tabText(i).toLower());
            grab().save(path);
        }
        done();
    });
}
