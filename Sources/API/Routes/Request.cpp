/*
 * Builds the network request for a route by joining the base URL's path with the route's path,
 * then setting the time-out, the method and the JSON body; headers are left to the caller.
 */
#include "API/Routes/Request.h"

#include "API/Namespace.h"
#include "Core/Json.h"

namespace QM::API {

Result<URLRequest, EncodingError> Request::urlRequest() const { return urlRequest(mode.tapToPayServiceURL()); }

Result<URLRequest, EncodingError> Request::urlRequest(QUrl url) const {
    QString path = url.path();
    // Without the slash a base path of "/v1" would become "/v1status"; with it the result is
    // "/v1/status", and an empty path gives "/status".
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + resource.path());

    URLRequest out;
    out.request = QNetworkRequest(url);
    out.request.setTransferTimeout(timeoutMilliseconds);
    out.method = resource.method();
    if (const auto body = resource.body()) out.body = Json::serialize(*body);
    return Result<URLRequest, EncodingError>::success(std::move(out));
}

} // namespace QM::API
