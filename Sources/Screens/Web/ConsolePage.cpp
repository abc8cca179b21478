#include "Screens/Web/ConsolePage.h"

#include "Core/Log.h"
#include "Screens/Namespace.h"

namespace QM::Screens::Web {

QString ConsolePage::consoleLine(const QString& message) { return QStringLiteral("js: ") + Log::outside(message); }

void ConsolePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) {
    if (console_) console_(message);
    else Log::print(consoleLine(message));
}

} // namespace QM::Screens::Web
