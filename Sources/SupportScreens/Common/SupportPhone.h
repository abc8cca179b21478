#pragma once

#include <QString>

#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

// The maker's support line: ten digits, the deployment setting SUPPORT_PHONE_NUMBER.
class SupportPhone {
public:
    static QString number();
    // "(800) 555-0199".
    static QString formatted();
    // Dials through a "tel" URL (the loading screen's call-us line).
    static void callSupport();
    // Dials through a "telprompt" URL (the support home's tile).
    static void callUs();
};

} // namespace QM::SupportScreens
