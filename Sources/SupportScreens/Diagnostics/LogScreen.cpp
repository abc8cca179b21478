#include "SupportScreens/Diagnostics/LogScreen.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QPromise>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThreadPool>
#include <QVBoxLayout>

#include "Core/WorkPool.h"
#include "SupportScreens/Diagnostics/ShareSheet.h"
#include "SupportScreens/Namespace.h"
#include "UI/StyleSheet.h"

namespace QM::SupportScreens::DiagnosticsAndLogs {

LogScreen::LogScreen(LogInput input, QWidget* parent) : UI::ViewController(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("logScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("logView"));
    text_->setAcceptRichText(false); // what is pasted in stays plain text
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF() + 2);
    text_->setFont(font);
    showText(QStringLiteral("Loading..."));
    layout->addWidget(text_);

    auto* share = new QPushButton(QStringLiteral("⇪"), this);
    share->setObjectName(QStringLiteral("shareButton"));
    share->setToolTip(tr("Share"));
    UI::StyleSheet::setLook(share, "bar");
    connect(share, &QPushButton::clicked, this, &LogScreen::showShareSheet);
    setRightBarItems({share});
}

QString LogScreen::logContent() const { return text_->toPlainText(); }

void LogScreen::showText(const QString& text) {
    // Made whole before the view shows it: formatting the lines of a document on screen costs
    // a layout for each line.
    auto* document = new QTextDocument(text_);
    document->setDefaultFont(text_->font());
    document->setDefaultTextOption(text_->document()->defaultTextOption()); // the view's wrapping
    document->setUndoRedoEnabled(false);
    document->setPlainText(text);
    // A hanging indent: each line of the text starts at the margin and what it wraps onto starts
    // four characters in. A line typed in later takes its neighbour's indent.
    const qreal indent = QFontMetricsF(text_->font()).horizontalAdvance(QStringLiteral("    "));
    QTextBlockFormat format;
    format.setLeftMargin(indent);
    format.setTextIndent(-indent);
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    document->setUndoRedoEnabled(true);
    // The view deletes only the document it made itself; one made here goes once it is replaced.
    QTextDocument* replaced = text_->document();
    const bool madeHere = replaced->parent() == text_;
    text_->setDocument(document);
    if (madeHere) delete replaced;
}

QString LogScreen::readLogFile(const QUrl& file) {
    QFile f(file.toLocalFile());
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("An error occurred: ") +
               QStringLiteral("%1 (%2)").arg(f.errorString(), file.toLocalFile());
    const QByteArray bytes = f.readAll();
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return QStringLiteral("An error occurred: ") +
               QStringLiteral("The file \"%1\" couldn't be opened because the text encoding isn't valid UTF-8.")
                   .arg(file.fileName());
    return text;
}

void LogScreen::viewDidAppear() {
    if (const QString* text = input_.text()) {
        showText(*text);
        return;
    }
    // Read off the main thread; the last read to finish decides the text.
    const QUrl file = *input_.fileURL();
    auto promise = std::make_shared<QPromise<QString>>();
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        showText(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(promise->future());
    promise->start();
    Core::WorkPool::shared().start([promise, file] {
        promise->addResult(readLogFile(file));
        promise->finish();
    });
}

void LogScreen::showShareSheet() {
    if (shareSheet_) return;
    auto* sheet = new ShareSheet(input_); // shares the input, never the edited text
    shareSheet_ = sheet;
    present(sheet);
}

} // namespace QM::SupportScreens::DiagnosticsAndLogs
