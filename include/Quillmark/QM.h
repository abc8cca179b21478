#pragma once

#include <QString>

namespace QM {

// The kit's marketing version ("QMBundleShortVersionString").
QString version();
// The kit's build number ("QMBundleVersion").
QString build();
// "QuillmarkSDK/<version> <os>/<system version> (<model>; <host id>/<host version>)", built anew each read.
QString userAgent();
// Whether this device can take Tap to Pay payments: system 16.7 or later and
// an iPhone XS or later model.
bool supportsTapToPay();

} // namespace QM
