/*
 * Saves a copy of a log input where the user chooses. The input takes one of three forms: a local
 * file URL, which saveTo copies in chunks; a non-local URL, written as an Internet shortcut; or
 * text, written as UTF-8. The path field starts as the documents folder, or the home folder when
 * there is none, joined with suggestedFileName. The browse dialog can replace that path. Save runs
 * saveTo and dismisses the sheet only on success, and the status label shows the outcome either
 * way.
 */
#include "SupportScreens/Diagnostics/ShareSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "SupportScreens/Namespace.h"
#include "UI/ButtonStyle.h"
#include "UI/FileDialog.h"
#include "UI/PlainLabel.h"

namespace QM::SupportScreens::DiagnosticsAndLogs {

namespace {

// Any URL that is not a local file counts as a web link; text inputs and local file URLs give
// null.
const QUrl* webLink(const LogInput& item) {
    const QUrl* url = item.fileURL();
    return url && !url->isLocalFile() ? url : nullptr;
}

} // namespace

QString ShareSheet::suggestedFileName(const LogInput& item) {
    if (const QUrl* link = webLink(item))
        return (link->host().isEmpty() ? QStringLiteral("Link") : link->host()) + QStringLiteral(".url");
    if (const QUrl* file = item.fileURL()) return QFileInfo(file->toLocalFile()).fileName();
    // Reached only for text input, which has no name of its own.
    return QStringLiteral("quillmark-log.txt");
}

ShareSheet::ShareSheet(LogInput item, QWidget* parent) : UI::ViewController(parent), item_(std::move(item)) {
    setObjectName(QStringLiteral("shareSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* heading = new UI::PlainLabel(tr("Save a copy"), this);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    layout->addWidget(heading);
    const QUrl* file = item_.fileURL();
    // The full URL is shown for a web link, the local path for a file, and a fixed phrase for
    // text. file is dereferenced only in the first two branches, where it is known to be non-null.
    auto* what = new UI::PlainLabel(webLink(item_) ? file->toString()
                                    : file         ? file->toLocalFile()
                                                   : tr("The SDK log"),
                                    this);
    what->setObjectName(QStringLiteral("shareItem"));
    what->setWordWrap(true);
    layout->addWidget(what);

    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation returns an empty string when no documents folder is known.
    if (documents.isEmpty()) documents = QDir::homePath();
    auto* row = new QHBoxLayout();
    path_ = new QLineEdit(QDir(documents).filePath(suggestedFileName(item_)), this);
    path_->setObjectName(QStringLiteral("savePath"));
    row->addWidget(path_, 1);
    auto* browse = new QPushButton(tr("Choose…"), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    UI::ButtonStyle::secondary().apply(browse);
    browse->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(browse);
    layout->addLayout(row);
    status_ = new UI::PlainLabel(this);
    status_->setObjectName(QStringLiteral("shareStatus"));
    status_->setWordWrap(true);
    layout->addWidget(status_);
    layout->addStretch(1);

    auto* save = new QPushButton(tr("Save"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    UI::ButtonStyle::action().apply(save);
    layout->addWidget(save);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    UI::ButtonStyle::tertiary().apply(cancel);
    layout->addWidget(cancel);

    connect(browse, &QPushButton::clicked, this, [this] {
        auto* dialog = new UI::FileDialog(UI::FileDialog::Purpose::save, this, tr("Save log"), path_->text());
        // open() shows the dialog without blocking; WA_DeleteOnClose frees it once it closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { path_->setText(file); });
        dialog->open();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        // A failed save keeps the sheet open, with the reason shown in the status label.
        if (saveTo(path_->text())) dismiss();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { dismiss(); });
}

bool ShareSheet::saveTo(const QString& path) {
    QString error;
    // A path that is empty or only whitespace is rejected before the disk is touched.
    if (path.trimmed().isEmpty()) {
        error = tr("Choose where to save the log.");
    } else if (const QUrl* file = item_.fileURL(); file && !webLink(item_)) {
        QFile source(file->toLocalFile());
        // QSaveFile writes to a temporary file and replaces the target only on commit. A failure
        // partway through leaves any existing file at path unchanged.
        QSaveFile target(path);
        if (!source.open(QIODevice::ReadOnly)) error = source.errorString();
        else if (!target.open(QIODevice::WriteOnly)) error = target.errorString();
        else {
            // Copies 1 << 16 = 65536 bytes per read and stops at the first failed write.
            while (!source.atEnd() && error.isEmpty())
                if (target.write(source.read(1 << 16)) < 0) error = target.errorString();
            // Commit runs only when every write succeeded; without a commit, QSaveFile discards
            // the temporary file when it is destroyed.
            if (error.isEmpty() && !target.commit()) error = target.errorString();
        }
    } else {
        QSaveFile target(path);
        const QUrl* link = webLink(item_);
        // In this branch the item is either a web link or text. A link becomes
        // "[InternetShortcut]\nURL=" followed by its encoded form and a newline; text is encoded
        // as UTF-8.
        const QByteArray bytes = link ? "[InternetShortcut]\nURL=" + link->toEncoded() + '\n' : item_.text()->toUtf8();
        // A short write counts as a failure, just like a failed open or commit.
        if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
            error = target.errorString();
    }
    if (!error.isEmpty()) {
        status_->setText(tr("Could not save: %1").arg(error));
        return false;
    }
    status_->setText(tr("Saved to %1").arg(path));
    // Emitted only after the target was committed.
    emit saved(path);
    return true;
}

} // namespace QM::SupportScreens::DiagnosticsAndLogs
