#include "UI/FileDialog.h"

#include <QAbstractItemView>

namespace QM::UI {

FileDialog::FileDialog(Purpose purpose, QWidget* parent, const QString& caption, const QString& directory,
                       const QString& filter)
    : QFileDialog(parent, caption, directory, filter) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly);
    if (purpose == Purpose::save) {
        setAcceptMode(QFileDialog::AcceptSave);
        setOption(QFileDialog::DontConfirmOverwrite);
    }
    // Any name, so a typed one that is not there goes to the caller rather than to a warning.
    setFileMode(QFileDialog::AnyFile);
    // The file list in both its views, its header and the places beside it.
    for (auto* view : findChildren<QAbstractItemView*>()) view->setContextMenuPolicy(Qt::NoContextMenu);
}

} // namespace QM::UI
