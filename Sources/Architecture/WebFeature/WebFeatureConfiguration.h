#pragma once

#include <Quillmark/Configuration.h>

#include "Architecture/Namespace.h"

namespace QM::Architecture {

// Which web feature a flow shows, with the host's configuration; made by the web
// entries and handed to the web feature's reducer and flow controller.
struct WebFeatureConfiguration {
    enum class Kind { paymentForm, invoicing, fullQuillmark, checkoutPages };

    Kind kind = Kind::paymentForm;
    Configuration sdkConfiguration;
};

} // namespace QM::Architecture
