#pragma once

#include <QLibrary>

#include "Platform/ReaderSDK/TriPOSMobileSDK.h"

#ifndef QM_READER_SDK_PATH
#error "The test's target names the reader SDK stand-in in QM_READER_SDK_PATH."
#endif

namespace QM::Test {

// The reader SDK stand-in, reached through the same library the kit loads, so that a test
// scripts the very reader its flow drives.
inline Platform::ReaderSDK::TriPOSMobileSDK& readerSDK() {
    static QLibrary library(QStringLiteral(QM_READER_SDK_PATH));
    static Platform::ReaderSDK::TriPOSMobileSDK* sdk = [] {
        const bool loaded = library.load();
        Q_ASSERT(loaded);
        return reinterpret_cast<Platform::ReaderSDK::EntryPoint>(
            library.resolve(Platform::ReaderSDK::entryPointName))();
    }();
    return *sdk;
}

// Its simulated device.
inline Platform::ReaderSDK::ReaderSimulator& readerSimulator() { return *readerSDK().simulator(); }

} // namespace QM::Test
