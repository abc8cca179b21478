/*
 * Reports whether this device can take tap-to-pay: the system version must be at least 16.7, and
 * the model must be in the set supported from iPhoneXS on.
 */
#include <QVersionNumber>

#include <Quillmark/QM.h>

#include "Platform/Device/DeviceInfo.h"
#include "Processors/Device/DeviceDescription.h"
#include "Processors/Namespace.h"

namespace QM {

using namespace QM::Processors;

bool supportsTapToPay() {
    const QVersionNumber system = QVersionNumber::fromString(DeviceInfo::systemVersion());
    if (system < QVersionNumber(16, 7)) return false;
    const auto type = DeviceType::fromIdentifier(DeviceInfo::modelIdentifier());
    if (!type) return false;
    const auto model = deviceDescription(*type);
    // A model outside the table, including any newer one, gives false, and iPads and iPods never
    // pass.
    return model && supportedModels(DeviceDescription::iPhoneXS).contains(*model);
}
} // namespace QM
