#pragma once

#include <QFileDialog>

#include "UI/Namespace.h"

namespace QM::UI {

// The kit's file dialog, opened with open(): Qt's own widgets, never the platform's, and nothing
// in it runs an event loop of its own. Qt's dialog asks its questions (replace a file that is
// there, a typed name that is not, delete a file) in a message box it runs with exec(), and
// its lists' and places' menus run the same way; a host that ends the flow while one of those
// loops runs deletes the dialog under its own accept(). So the dialog is read-only (no delete,
// rename or new folder), never asks before saving over a file (the caller saves through
// QSaveFile), hands a typed name that is not there to the caller as any other (the caller
// reads it and says what it could not), and its lists have no menus.
class FileDialog : public QFileDialog {
    Q_OBJECT
public:
    enum class Purpose { open, save };

    FileDialog(Purpose purpose, QWidget* parent, const QString& caption, const QString& directory = {},
               const QString& filter = {});
};

} // namespace QM::UI
