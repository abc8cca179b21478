#include "Processors/Fiserv/FiservTTPRequestError.h"

#include <QCoreApplication>

namespace QM {

QString FiservTTPRequestError::localizedDescription() const {
    return QCoreApplication::translate("Quillmark", errorMessage.toUtf8().constData());
}

} // namespace QM
