/*
 * Uses the stored message as a translation key; a message with no translation comes back
 * unchanged.
 */
#include "Processors/Fiserv/FiservTTPRequestError.h"

#include <QCoreApplication>

#include "Processors/Namespace.h"

namespace QM::Processors {

QString FiservTTPRequestError::localizedDescription() const {
    return QCoreApplication::translate("Quillmark", errorMessage.toUtf8().constData());
}

} // namespace QM::Processors
