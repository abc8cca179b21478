#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <Quillmark/Mode.h>

#include "API/APIError.h"
#include "API/Namespace.h"
#include "API/Routes/Resource.h"
#include <Quillmark/Result.h>

namespace QM::API {

// A built request: the network request (URL, timeout), its method and body.
struct URLRequest {
    QNetworkRequest request;
    QByteArray method;
    QByteArray body;
};

// A route together with the mode whose backend it goes to.
struct Request {
    static constexpr int timeoutMilliseconds = 60'000;

    Mode mode;
    Resource resource;

    // The mode's base URL plus the route's path; no headers are set here.
    Result<URLRequest, EncodingError> urlRequest() const;
    // The same on a base URL already read from the mode.
    Result<URLRequest, EncodingError> urlRequest(QUrl base) const;
};

} // namespace QM::API
