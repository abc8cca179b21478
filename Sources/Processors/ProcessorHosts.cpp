/*
 * Gathers the processors' service URLs for diagnostics: one fixed gateway host, ExpressAPI's
 * service URL, and the Tap to Pay base URL for each of four environments, including any overriding
 * setting.
 */
#include "Processors/ProcessorHosts.h"

#include "Processors/Express/ExpressAPI.h"
#include "Processors/Fiserv/FiservTTPServices.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

QList<QUrl> processorServiceURLs() {
    return {QUrl(QStringLiteral("https://transaction.express-gateway.example")),
            ExpressAPI::serviceURL(),
            FiservTTPServices::baseURL(FiservTTPEnvironment::Int),
            FiservTTPServices::baseURL(FiservTTPEnvironment::Sandbox),
            FiservTTPServices::baseURL(FiservTTPEnvironment::Cat),
            FiservTTPServices::baseURL(FiservTTPEnvironment::Production)};
}

} // namespace QM::Processors
