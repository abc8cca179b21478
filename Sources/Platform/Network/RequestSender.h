#pragma once

#include <functional>

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform {

// How a stand-in of this layer sends a request: handed down from the kit's one request
// pipeline, which lives above it. The request goes out once, follows no redirect and ends
// within its transfer time-out counted from its start; `done` gets the HTTP status, or 0
// and what went wrong when no whole answer came. It runs once, on the sending thread.
using RequestSender = std::function<void(QNetworkRequest request, QByteArray method, QByteArray body,
                                         std::function<void(int status, const QString& error)> done)>;

} // namespace QM::Platform
