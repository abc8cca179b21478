#pragma once

#include <QTest>

#include "Core/Unimplemented.h"

using namespace QM::Core;

namespace QM::Test {

// In a test program, a client that a test's environment was never given fails the running test
// with the client's name.
inline const bool failsOnUnimplemented = [] {
    Unimplemented::setHandler([](const QString& message) { QTest::qFail(qPrintable(message), __FILE__, __LINE__); });
    return true;
}();

} // namespace QM::Test
