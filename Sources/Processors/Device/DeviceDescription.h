#pragma once

#include <optional>

#include <QList>
#include <QSet>
#include <QString>

#include "Processors/Device/DeviceType.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

// The marketed device models that the kit knows, each with its identifiers.
enum class DeviceDescription {
    iPad10thGeneration,
    iPad3rdGeneration,
    iPad4thGeneration,
    iPad5thGeneration,
    iPad6thGeneration,
    iPad7thGeneration,
    iPad8thGeneration,
    iPad9thGeneration,
    iPad2,
    iPadAir,
    iPadAir3rdGeneration,
    iPadAir4thGeneration,
    iPadAir5thGeneration,
    iPadAir2,
    iPadPro105Inch,
    iPadPro11Inch,
    iPadPro11Inch2ndGeneration,
    iPadPro11Inch3rdGeneration,
    iPadPro11Inch4thGeneration,
    iPadPro129Inch,
    iPadPro129Inch2ndGeneration,
    iPadPro129Inch3rdGeneration,
    iPadPro129Inch4thGeneration,
    iPadPro129Inch5thGeneration,
    iPadPro129Inch6thGeneration,
    iPadPro97Inch,
    iPadMini,
    iPadMini5thGeneration,
    iPadMini6thGeneration,
    iPadMini2,
    iPadMini3,
    iPadMini4,
    iPhone11,
    iPhone11Pro,
    iPhone11ProMax,
    iPhone12,
    iPhone12Pro,
    iPhone12ProMax,
    iPhone12Mini,
    iPhone13,
    iPhone13Pro,
    iPhone13ProMax,
    iPhone13Mini,
    iPhone14,
    iPhone14Plus,
    iPhone14Pro,
    iPhone14ProMax,
    iPhone15,
    iPhone15Plus,
    iPhone15Pro,
    iPhone15ProMax,
    iPhone16,
    iPhone16Plus,
    iPhone16Pro,
    iPhone16ProMax,
    iPhone4s,
    iPhone5,
    iPhone5c,
    iPhone5s,
    iPhone6,
    iPhone6Plus,
    iPhone6s,
    iPhone6sPlus,
    iPhone7,
    iPhone7Plus,
    iPhone8,
    iPhone8Plus,
    iPhoneSE1stGeneration,
    iPhoneSE2ndGeneration,
    iPhoneSE3rdGeneration,
    iPhoneX,
    iPhoneXR,
    iPhoneXS,
    iPhoneXSMax,
    iPodTouch,
    iPodTouch6thGeneration,
    iPodTouch7thGeneration,
};

// The model whose identifiers hold the type; none for an unknown or newer identifier.
std::optional<DeviceDescription> deviceDescription(const DeviceType& type);
// The model's identifiers, as the device reports them.
QList<DeviceType> deviceTypes(DeviceDescription model);
// The model's display name ("iPhone XS").
QString description(DeviceDescription model);
QString caseName(DeviceDescription model);
// Every model of the same family whose identifiers are not below the given model's least one.
QSet<DeviceDescription> supportedModels(DeviceDescription from);
QList<DeviceDescription> allDeviceDescriptions();

inline size_t qHash(DeviceDescription model, size_t seed = 0) { return ::qHash(static_cast<int>(model), seed); }

} // namespace QM::Processors
