/*
 * Maps device models to the hardware identifiers they report, to display names and to case names,
 * all from one static table. Lookups by model scan the table for the model's row. Lookups by
 * identifier go through a pair list that is parsed from the table once. The supported-model query
 * combines both: it takes a model's lowest identifier and collects every known model of the same
 * family at or above it. Identifiers are parsed with DeviceType::fromIdentifier, so any table text
 * it rejects is dropped from every lookup.
 */
#include "Processors/Device/DeviceDescription.h"

#include <algorithm>

#include "Processors/Namespace.h"

namespace QM::Processors {

namespace {

// The char pointers point at string literals, so rows last for the whole program and become
// QString only when a function asks for one.
struct Row {
    DeviceDescription model;
    const char* caseName;
    const char* identifiers; // space-separated
    const char* description;
};

// The whole table, in declaration order. Identifiers are listed as devices report
// them, including those that break a pattern (iPhone7,1 is the 6 Plus).
const Row rows[] = {
    {DeviceDescription::iPad10thGeneration, "iPad10thGeneration", "iPad13,18 iPad13,19", "iPad (10th generation)"},
    {DeviceDescription::iPad3rdGeneration, "iPad3rdGeneration", "iPad3,1 iPad3,2 iPad3,3", "iPad (3rd generation)"},
    {DeviceDescription::iPad4thGeneration, "iPad4thGeneration", "iPad3,4 iPad3,5 iPad3,6", "iPad (4th generation)"},
    {DeviceDescription::iPad5thGeneration, "iPad5thGeneration", "iPad6,11 iPad6,12", "iPad (5th generation)"},
    {DeviceDescription::iPad6thGeneration, "iPad6thGeneration", "iPad7,5 iPad7,6", "iPad (6th generation)"},
    {DeviceDescription::iPad7thGeneration, "iPad7thGeneration", "iPad7,11 iPad7,12", "iPad (7th generation)"},
    {DeviceDescription::iPad8thGeneration, "iPad8thGeneration", "iPad11,6 iPad11,7", "iPad (8th generation)"},
    {DeviceDescription::iPad9thGeneration, "iPad9thGeneration", "iPad12,1 iPad12,2", "iPad (9th generation)"},
    {DeviceDescription::iPad2, "iPad2", "iPad2,1 iPad2,2 iPad2,3 iPad2,4", "iPad 2"},
    {DeviceDescription::iPadAir, "iPadAir", "iPad4,1 iPad4,2 iPad4,3", "iPad Air"},
    {DeviceDescription::iPadAir3rdGeneration, "iPadAir3rdGeneration", "iPad11,3 iPad11,4", "iPad Air (3rd generation)"},
    {DeviceDescription::iPadAir4thGeneration, "iPadAir4thGeneration", "iPad13,1 iPad13,2", "iPad Air (4th generation)"},
    {DeviceDescription::iPadAir5thGeneration, "iPadAir5thGeneration", "iPad13,16 iPad13,17",
     "iPad Air (5th generation)"},
    {DeviceDescription::iPadAir2, "iPadAir2", "iPad5,3 iPad5,4", "iPad Air 2"},
    {DeviceDescription::iPadPro105Inch, "iPadPro105Inch", "iPad7,3 iPad7,4", "iPad Pro (10.5-inch)"},
    {DeviceDescription::iPadPro11Inch, "iPadPro11Inch", "iPad8,1 iPad8,2 iPad8,3 iPad8,4", "iPad Pro (11-inch)"},
    {DeviceDescription::iPadPro11Inch2ndGeneration, "iPadPro11Inch2ndGeneration", "iPad8,9 iPad8,10",
     "iPad Pro (11-inch) (2nd generation)"},
    {DeviceDescription::iPadPro11Inch3rdGeneration, "iPadPro11Inch3rdGeneration", "iPad13,4 iPad13,5 iPad13,6 iPad13,7",
     "iPad Pro (11-inch) (3rd generation)"},
    {DeviceDescription::iPadPro11Inch4thGeneration, "iPadPro11Inch4thGeneration", "iPad14,3 iPad14,4",
     "iPad Pro (11-inch) (4th generation)"},
    {DeviceDescription::iPadPro129Inch, "iPadPro129Inch", "iPad6,7 iPad6,8", "iPad Pro (12.9-inch)"},
    {DeviceDescription::iPadPro129Inch2ndGeneration, "iPadPro129Inch2ndGeneration", "iPad7,1 iPad7,2",
     "iPad Pro (12.9-inch) (2nd generation)"},
    {DeviceDescription::iPadPro129Inch3rdGeneration, "iPadPro129Inch3rdGeneration", "iPad8,5 iPad8,6 iPad8,7 iPad8,8",
     "iPad Pro (12.9-inch) (3rd generation)"},
    {DeviceDescription::iPadPro129Inch4thGeneration, "iPadPro129Inch4thGeneration", "iPad8,11 iPad8,12",
     "iPad Pro (12.9-inch) (4th generation)"},
    {DeviceDescription::iPadPro129Inch5thGeneration, "iPadPro129Inch5thGeneration",
     "iPad13,8 iPad13,9 iPad13,10 iPad13,11", "iPad Pro (12.9-inch) (5th generation)"},
    {DeviceDescription::iPadPro129Inch6thGeneration, "iPadPro129Inch6thGeneration", "iPad14,5 iPad14,6",
     "iPad Pro (12.9-inch) (6th generation)"},
    {DeviceDescription::iPadPro97Inch, "iPadPro97Inch", "iPad6,3 iPad6,4", "iPad Pro (9.7-inch)"},
    {DeviceDescription::iPadMini, "iPadMini", "iPad2,5 iPad2,6 iPad2,7", "iPad mini"},
    {DeviceDescription::iPadMini5thGeneration, "iPadMini5thGeneration", "iPad11,1 iPad11,2",
     "iPad mini (5th generation)"},
    {DeviceDescription::iPadMini6thGeneration, "iPadMini6thGeneration", "iPad14,1 iPad14,2",
     "iPad mini (6th generation)"},
    {DeviceDescription::iPadMini2, "iPadMini2", "iPad4,4 iPad4,5 iPad4,6", "iPad mini 2"},
    {DeviceDescription::iPadMini3, "iPadMini3", "iPad4,7 iPad4,8 iPad4,9", "iPad mini 3"},
    {DeviceDescription::iPadMini4, "iPadMini4", "iPad5,1 iPad5,2", "iPad mini 4"},
    {DeviceDescription::iPhone11, "iPhone11", "iPhone12,1", "iPhone 11"},
    {DeviceDescription::iPhone11Pro, "iPhone11Pro", "iPhone12,3", "iPhone 11 Pro"},
    {DeviceDescription::iPhone11ProMax, "iPhone11ProMax", "iPhone12,5", "iPhone 11 Pro Max"},
    {DeviceDescription::iPhone12, "iPhone12", "iPhone13,2", "iPhone 12"},
    {DeviceDescription::iPhone12Pro, "iPhone12Pro", "iPhone13,3", "iPhone 12 Pro"},
    {DeviceDescription::iPhone12ProMax, "iPhone12ProMax", "iPhone13,4", "iPhone 12 Pro Max"},
    {DeviceDescription::iPhone12Mini, "iPhone12Mini", "iPhone13,1", "iPhone 12 mini"},
    {DeviceDescription::iPhone13, "iPhone13", "iPhone14,5", "iPhone 13"},
    {DeviceDescription::iPhone13Pro, "iPhone13Pro", "iPhone14,2", "iPhone 13 Pro"},
    {DeviceDescription::iPhone13ProMax, "iPhone13ProMax", "iPhone14,3", "iPhone 13 Pro Max"},
    {DeviceDescription::iPhone13Mini, "iPhone13Mini", "iPhone14,4", "iPhone 13 mini"},
    {DeviceDescription::iPhone14, "iPhone14", "iPhone14,7", "iPhone 14"},
    {DeviceDescription::iPhone14Plus, "iPhone14Plus", "iPhone14,8", "iPhone 14 Plus"},
    {DeviceDescription::iPhone14Pro, "iPhone14Pro", "iPhone15,2", "iPhone 14 Pro"},
    {DeviceDescription::iPhone14ProMax, "iPhone14ProMax", "iPhone15,3", "iPhone 14 Pro Max"},
    {DeviceDescription::iPhone15, "iPhone15", "iPhone15,4", "iPhone 15"},
    {DeviceDescription::iPhone15Plus, "iPhone15Plus", "iPhone15,5", "iPhone 15 Plus"},
    {DeviceDescription::iPhone15Pro, "iPhone15Pro", "iPhone16,1", "iPhone 15 Pro"},
    {DeviceDescription::iPhone15ProMax, "iPhone15ProMax", "iPhone16,2", "iPhone 15 Pro Max"},
    {DeviceDescription::iPhone16, "iPhone16", "iPhone17,1", "iPhone 16"},
    {DeviceDescription::iPhone16Plus, "iPhone16Plus", "iPhone17,2", "iPhone 16 Plus"},
    {DeviceDescription::iPhone16Pro, "iPhone16Pro", "iPhone17,3", "iPhone 16 Pro"},
    {DeviceDescription::iPhone16ProMax, "iPhone16ProMax", "iPhone17,4", "iPhone 16 Pro Max"},
    {DeviceDescription::iPhone4s, "iPhone4s", "iPhone4,1", "iPhone 4S"},
    {DeviceDescription::iPhone5, "iPhone5", "iPhone5,1 iPhone5,2", "iPhone 5"},
    {DeviceDescription::iPhone5c, "iPhone5c", "iPhone5,3 iPhone5,4", "iPhone 5c"},
    {DeviceDescription::iPhone5s, "iPhone5s", "iPhone6,1 iPhone6,2", "iPhone 5s"},
    {DeviceDescription::iPhone6, "iPhone6", "iPhone7,2", "iPhone 6"},
    {DeviceDescription::iPhone6Plus, "iPhone6Plus", "iPhone7,1", "iPhone 6 Plus"},
    {DeviceDescription::iPhone6s, "iPhone6s", "iPhone8,1", "iPhone 6s"},
    {DeviceDescription::iPhone6sPlus, "iPhone6sPlus", "iPhone8,2", "iPhone 6s Plus"},
    {DeviceDescription::iPhone7, "iPhone7", "iPhone9,1 iPhone9,3", "iPhone 7"},
    {DeviceDescription::iPhone7Plus, "iPhone7Plus", "iPhone9,2 iPhone9,4", "iPhone 7 Plus"},
    {DeviceDescription::iPhone8, "iPhone8", "iPhone10,1 iPhone10,4", "iPhone 8"},
    {DeviceDescription::iPhone8Plus, "iPhone8Plus", "iPhone10,2 iPhone10,5", "iPhone 8 Plus"},
    {DeviceDescription::iPhoneSE1stGeneration, "iPhoneSE1stGeneration", "iPhone8,4", "iPhone SE (1st generation)"},
    {DeviceDescription::iPhoneSE2ndGeneration, "iPhoneSE2ndGeneration", "iPhone12,8", "iPhone SE (2nd generation)"},
    {DeviceDescription::iPhoneSE3rdGeneration, "iPhoneSE3rdGeneration", "iPhone14,6", "iPhone SE (3rd generation)"},
    {DeviceDescription::iPhoneX, "iPhoneX", "iPhone10,3 iPhone10,6", "iPhone X"},
    {DeviceDescription::iPhoneXR, "iPhoneXR", "iPhone11,8", "iPhone XR"},
    {DeviceDescription::iPhoneXS, "iPhoneXS", "iPhone11,2", "iPhone XS"},
    {DeviceDescription::iPhoneXSMax, "iPhoneXSMax", "iPhone11,4 iPhone11,6", "iPhone XS Max"},
    {DeviceDescription::iPodTouch, "iPodTouch", "iPod5,1", "iPod touch"},
    {DeviceDescription::iPodTouch6thGeneration, "iPodTouch6thGeneration", "iPod7,1", "iPod touch (6th generation)"},
    {DeviceDescription::iPodTouch7thGeneration, "iPodTouch7thGeneration", "iPod9,1", "iPod touch (7th generation)"},
};

const Row& row(DeviceDescription model) {
    // Linear scan for the model's row; the found iterator is dereferenced directly, so every model
    // passed here must have a row in the table.
    return *std::find_if(std::begin(rows), std::end(rows), [model](const Row& r) { return r.model == model; });
}

// Splits on single spaces with SkipEmptyParts, so doubled or trailing spaces add nothing, and an
// identifier that fromIdentifier rejects is left out rather than failing the row. Example:
// "iPhone9,1 iPhone9,3" gives {iPhone, 9, 1} and {iPhone, 9, 3}.
QList<DeviceType> parseIdentifiers(const char* identifiers) {
    QList<DeviceType> types;
    for (const auto& identifier : QString::fromLatin1(identifiers).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (auto type = DeviceType::fromIdentifier(identifier)) types.append(*type);
    }
    return types;
}

} // namespace

// Built on the first call into a function-local static, which C++ initialises once even with
// concurrent first callers; the order is table order, then each row's listing order.
const QList<DeviceType>& DeviceType::knownTypes() {
    static const QList<DeviceType> types = [] {
        QList<DeviceType> all;
        for (const auto& r : rows) all.append(parseIdentifiers(r.identifiers));
        return all;
    }();
    return types;
}

std::optional<DeviceDescription> deviceDescription(const DeviceType& type) {
    // Parsed once: the table is fixed, and a flow's start asks about every known type.
    static const QList<std::pair<DeviceType, DeviceDescription>> byType = [] {
        QList<std::pair<DeviceType, DeviceDescription>> all;
        for (const auto& r : rows)
            for (const auto& known : parseIdentifiers(r.identifiers)) all.append({known, r.model});
        return all;
    }();
    // Linear scan, first match wins; e.g. iPhone7,1 yields iPhone6Plus and iPhone12,8 yields
    // iPhoneSE2ndGeneration.
    for (const auto& [known, model] : byType)
        if (known == type) return model;
    // An identifier that parses but sits in no row, such as a newer model's, gives no model.
    return std::nullopt;
}

// A fresh list is parsed from the row's text on each call.
QList<DeviceType> deviceTypes(DeviceDescription model) { return parseIdentifiers(row(model).identifiers); }

QString description(DeviceDescription model) { return QString::fromUtf8(row(model).description); }

QString caseName(DeviceDescription model) { return QString::fromLatin1(row(model).caseName); }

// Selects by identifier, not by marketing order: the given model's lowest identifier is the floor,
// and every known identifier of the same family at or above it contributes its model. Example:
// from iPhoneXS the floor is iPhone11,2, so iPhone11,8 (XR), iPhone12,8 (SE 2nd generation) and
// every later iPhone qualify, while iPhone10,6 (X) and iPhone8,4 (SE 1st generation) do not.
QSet<DeviceDescription> supportedModels(DeviceDescription from) {
    const QList<DeviceType> own = deviceTypes(from);
    QSet<DeviceDescription> models;
    // A model whose identifiers all failed to parse has no floor and supports nothing.
    if (own.isEmpty()) return models;
    // min_element finds the lowest only because each row lists a single family, since operator<
    // leaves different families unordered; for iPad13,4 to iPad13,7 the floor is iPad13,4.
    const DeviceType least =
        *std::min_element(own.begin(), own.end(), [](const DeviceType& a, const DeviceType& b) { return a < b; });
    for (const auto& type : DeviceType::knownTypes()) {
        // The family test is needed because !(type < least) alone is true for every type of
        // another family.
        if (type.family == least.family && !(type < least)) {
            // A model with several qualifying identifiers is inserted once, since the result is a
            // set.
            if (auto model = deviceDescription(type)) models.insert(*model);
        }
    }
    return models;
}

// Table order, one entry per row.
QList<DeviceDescription> allDeviceDescriptions() {
    QList<DeviceDescription> all;
    for (const auto& r : rows) all.append(r.model);
    return all;
}

} // namespace QM::Processors
