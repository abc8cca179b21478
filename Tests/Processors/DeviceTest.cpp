/*
 * Checks the device table and the Tap to Pay rule built on it: DeviceType parses identifiers such
 * as "iPhone11,2" into a family and two numbers, deviceDescription maps a type to a model, and
 * supportsTapToPay reads the model identifier and system version through DeviceInfo. The
 * capability test sets both through DeviceInfo overrides, so cleanup clears them after each test
 * function runs, and later tests see no override.
 */
#include <QtTest>

#include <Quillmark/QM.h>

#include "Platform/Device/DeviceInfo.h"
#include "Processors/Device/DeviceDescription.h"

using namespace QM;
using namespace QM::Processors;

class DeviceTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, std::nullopt);
        DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, std::nullopt);
    }

    void tableIsComplete() {
        // Pins the table's size: 77 descriptions, 134 known types with no duplicates (the set
        // keeps all 134), and a description for each type, so several identifiers share one model.
        QCOMPARE(allDeviceDescriptions().size(), 77);
        QCOMPARE(DeviceType::knownTypes().size(), 134);
        QCOMPARE(QSet<DeviceType>(DeviceType::knownTypes().begin(), DeviceType::knownTypes().end()).size(), 134);
        for (const auto& type : DeviceType::knownTypes()) QVERIFY(deviceDescription(type).has_value());
        QCOMPARE(description(DeviceDescription::iPhone4s), QStringLiteral("iPhone 4S"));
        QCOMPARE(description(DeviceDescription::iPadMini2), QStringLiteral("iPad mini 2"));
        // "iPhone7,1" must parse and map to iPhone6Plus, tying one identifier to its model.
        QCOMPARE(*deviceDescription(*DeviceType::fromIdentifier(QStringLiteral("iPhone7,1"))),
                 DeviceDescription::iPhone6Plus);
    }

    void capability_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("supported");
        // The XS rows show the version bound: 16.7 and 17.0.1 are supported, 16.6 is not.
        QTest::newRow("XS on 16.7") << "iPhone11,2"
                                    << "16.7" << true << "iPhone XS" << true;
        QTest::newRow("XS on 16.6") << "iPhone11,2"
                                    << "16.6" << true << "iPhone XS" << false;
        QTest::newRow("XS on 17") << "iPhone11,2"
                                  << "17.0.1" << true << "iPhone XS" << true;
        QTest::newRow("X") << "iPhone10,3"
                           << "17.0" << true << "iPhone X" << false;
        QTest::newRow("X other") << "iPhone10,6"
                                 << "17.0" << true << "iPhone X" << false;
        QTest::newRow("XR") << "iPhone11,8"
                            << "17.0" << true << "iPhone XR" << true;
        QTest::newRow("SE 2") << "iPhone12,8"
                              << "17.0" << true << "iPhone SE (2nd generation)" << true;
        QTest::newRow("SE 3") << "iPhone14,6"
                              << "17.0" << true << "iPhone SE (3rd generation)" << true;
        QTest::newRow("16 Pro Max") << "iPhone17,4"
                                    << "18.0" << true << "iPhone 16 Pro Max" << true;
        // Identifiers that parse but are missing from the table get no model and no support.
        QTest::newRow("newer than table") << "iPhone18,1"
                                          << "18.0" << true << "" << false;
        QTest::newRow("numbering gap") << "iPhone11,3"
                                       << "18.0" << true << "" << false;
        QTest::newRow("iPad") << "iPad14,5"
                              << "18.0" << true << "iPad Pro (12.9-inch) (6th generation)" << false;
        QTest::newRow("first iPhone") << "iPhone1,1"
                                      << "18.0" << true << "" << false;
        // Parsing is strict: a trailing blank, a three-digit number, a third number or a machine
        // name all fail, and such devices are reported unsupported.
        QTest::newRow("trailing blank") << "iPhone11,2 "
                                        << "18.0" << false << "" << false;
        QTest::newRow("three digits") << "iPhone100,1"
                                      << "18.0" << false << "" << false;
        QTest::newRow("third number") << "iPhone11,2,1"
                                      << "18.0" << false << "" << false;
        QTest::newRow("machine name") << "x86_64"
                                      << "18.0" << false << "" << false;
    }
    void capability() {
        QFETCH(QString, identifier);
        QFETCH(QString, system);
        QFETCH(bool, parses);
        QFETCH(QString, model);
        QFETCH(bool, supported);
        const auto type = DeviceType::fromIdentifier(identifier);
        QCOMPARE(type.has_value(), parses);
        if (type) {
            // A parsed type gives back the exact identifier text it was parsed from.
            QCOMPARE(type->identifier(), identifier);
            const auto found = deviceDescription(*type);
            QCOMPARE(found ? description(*found) : QString(), model);
        }
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, identifier);
        DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, system);
        QCOMPARE(supportsTapToPay(), supported);
    }

    void orderIsWithinOneFamily() {
        const DeviceType iPad{DeviceType::Family::iPad, 13, 1};
        const DeviceType iPhone{DeviceType::Family::iPhone, 11, 2};
        // Types of different families are unordered: every comparison, == included, is false.
        QVERIFY(!(iPad < iPhone) && !(iPad <= iPhone) && !(iPad > iPhone) && !(iPad >= iPhone) && !(iPad == iPhone));
        const DeviceType later{DeviceType::Family::iPhone, 11, 8};
        QVERIFY(iPhone < later && iPhone <= later && later > iPhone && later >= iPhone);
        QVERIFY(iPhone <= iPhone && iPhone >= iPhone);
    }

    void supportedModelsFollowIdentifiers() {
        // Models from the XS onward by identifier number: 28 of them, including the SE 2nd
        // generation (iPhone12,8 comes after iPhone11,2) but not the iPhone X (iPhone10,3 and
        // iPhone10,6 come before).
        const auto fromXS = supportedModels(DeviceDescription::iPhoneXS);
        QCOMPARE(fromXS.size(), 28);
        QVERIFY(fromXS.contains(DeviceDescription::iPhoneSE2ndGeneration));
        QVERIFY(!fromXS.contains(DeviceDescription::iPhoneX));
        const auto iPods = supportedModels(DeviceDescription::iPodTouch);
        // From the iPod touch, only the iPod models follow, since the order holds within one
        // family.
        QCOMPARE(iPods,
                 (QSet<DeviceDescription>{DeviceDescription::iPodTouch, DeviceDescription::iPodTouch6thGeneration,
                                          DeviceDescription::iPodTouch7thGeneration}));
        // Each model from the iPad Air onward belongs to the iPad family, judged by its first
        // type.
        for (auto model : supportedModels(DeviceDescription::iPadAir))
            QCOMPARE(deviceTypes(model).first().family, DeviceType::Family::iPad);
    }
};

QTEST_GUILESS_MAIN(DeviceTest)
#include "DeviceTest.moc"
