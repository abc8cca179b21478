/*
 * Builds, compares and describes the Tap to Pay screen stack. Factory functions make Configuration
 * values, equality decides when two screens count as the same, and the text forms mask qm-auth
 * query items so the token never appears in text. A Navigation pairs a stack with a navigate or
 * reset mode, and its description joins each screen's own description. Only the two payload kinds,
 * webview and postsale, compare beyond their kind.
 */
#include "Architecture/Navigation/Navigation.h"

#include <algorithm>

#include <QStringList>
#include <QUrlQuery>

#include "Architecture/Namespace.h"

namespace QM::Architecture {

namespace {

// Gives each Kind its enumerator's name for descriptions. The empty string after the switch is
// reached only by a value outside the enum.
QString kindName(Navigation::Configuration::Kind kind) {
    using K = Navigation::Configuration::Kind;
    switch (kind) {
    case K::webview: return QStringLiteral("webview");
    case K::postsale: return QStringLiteral("postsale");
    case K::start: return QStringLiteral("start");
    case K::loading: return QStringLiteral("loading");
    case K::manualCardEntry: return QStringLiteral("manualCardEntry");
    case K::manualCardProcessor: return QStringLiteral("manualCardProcessor");
    case K::manualCardEntryError: return QStringLiteral("manualCardEntryError");
    case K::waitingForPaymentEnablement: return QStringLiteral("waitingForPaymentEnablement");
    case K::waitingForApprovalForTapToPay: return QStringLiteral("waitingForApprovalForTapToPay");
    case K::cardEducation: return QStringLiteral("cardEducation");
    case K::firstTimeSetup: return QStringLiteral("firstTimeSetup");
    case K::phoneEducation: return QStringLiteral("phoneEducation");
    case K::notEnabled: return QStringLiteral("notEnabled");
    case K::presale: return QStringLiteral("presale");
    case K::tapToPay: return QStringLiteral("tapToPay");
    case K::transactions: return QStringLiteral("transactions");
    case K::transactionDetails: return QStringLiteral("transactionDetails");
    case K::transactionDeclined: return QStringLiteral("transactionDeclined");
    case K::settings: return QStringLiteral("settings");
    case K::support: return QStringLiteral("support");
    case K::tips: return QStringLiteral("tips");
    case K::cancellationSupport: return QStringLiteral("cancellationSupport");
    }
    return {};
}

// Token query items never show in a text form.
QString maskedURL(const QUrl& url) {
    QUrlQuery query(url);
    // A URL without the token item is returned as its own text, untouched.
    if (!query.hasQueryItem(QStringLiteral("qm-auth"))) return url.toString();
    // Every qm-auth item is masked, not only the first. Other items keep their values.
    auto items = query.queryItems(QUrl::FullyDecoded);
    for (auto& item : items) {
        if (item.first == QLatin1String("qm-auth")) item.second = QStringLiteral("********");
    }
    QUrlQuery masked;
    masked.setQueryItems(items);
    QUrl copy = url;
    copy.setQuery(masked);
    return copy.toString();
}

} // namespace

QUrl urlWithoutQuery(const QUrl& url) {
    if (!url.isValid()) return url;
    QUrl copy = url;
    copy.setQuery(QString());
    return copy.isValid() ? copy : url;
}

// Two pages with the same path but different tokens are equal, so a changed token alone does not
// count as a new page. For example, ...?qm-auth=a and ...?qm-auth=b are the same page.
bool operator==(const Navigation::WebViewState& a, const Navigation::WebViewState& b) {
    return urlWithoutQuery(a.url) == urlWithoutQuery(b.url);
}

Navigation::Configuration Navigation::Configuration::webview(WebViewState state) {
    Configuration c;
    c.kind = Kind::webview;
    c.webView = std::move(state);
    return c;
}

Navigation::Configuration Navigation::Configuration::postsale(bool succeeded) {
    Configuration c;
    c.kind = Kind::postsale;
    c.succeeded = succeeded;
    return c;
}

Navigation::Configuration Navigation::Configuration::of(Kind kind) {
    Configuration c;
    c.kind = kind;
    return c;
}

// Kinds without a payload compare by kind alone, and any leftover webView or succeeded value on
// them is ignored.
bool operator==(const Navigation::Configuration& a, const Navigation::Configuration& b) {
    using K = Navigation::Configuration::Kind;
    if (a.kind != b.kind) return false;
    if (a.kind == K::postsale) return a.succeeded == b.succeeded;
    if (a.kind == K::webview) return a.webView == b.webView;
    return true;
}

// Only a succeeded postsale gets a title. A failed one, and every kind not listed, returns
// nullopt.
std::optional<QString> Navigation::Configuration::title() const {
    switch (kind) {
    case Kind::postsale:
        if (succeeded) return QStringLiteral("Payment Successful");
        return std::nullopt;
    case Kind::transactions: return QStringLiteral("Payments");
    case Kind::transactionDetails: return QStringLiteral("Payment Details");
    case Kind::transactionDeclined: return QStringLiteral("Declined");
    case Kind::settings: return QStringLiteral("Settings");
    case Kind::support: return QStringLiteral("Support");
    default: return std::nullopt;
    }
}

// The manual card-entry screens, the payments screens, settings, support and tips allow going
// back. Every other kind, webview and postsale included, does not.
bool Navigation::Configuration::isBackNavigable() const {
    switch (kind) {
    case Kind::manualCardEntry:
    case Kind::manualCardProcessor:
    case Kind::manualCardEntryError:
    case Kind::transactions:
    case Kind::transactionDetails:
    case Kind::settings:
    case Kind::support:
    case Kind::tips: return true;
    default: return false;
    }
}

QString Navigation::Configuration::description() const {
    // A webview whose payload is missing falls through to its bare kind name.
    if (kind == Kind::webview && webView) {
        return QStringLiteral("webview(WebViewState(title: \"%1\", url: %2))")
            .arg(webView->title, maskedURL(webView->url));
    }
    if (kind == Kind::postsale) {
        return QStringLiteral("postsale(%1)").arg(succeeded ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return kindName(kind);
}

// Builds a navigate-mode stack from kinds alone. A webview or postsale listed here gets the
// default payload: no page, or not succeeded.
Navigation Navigation::navigate(std::initializer_list<Configuration::Kind> kinds) {
    Stack stack;
    for (auto kind : kinds) stack.push_back(Configuration::of(kind));
    return navigate(std::move(stack));
}

// True when any screen in the stack has the kind, whatever its payload.
bool Navigation::contains(Configuration::Kind kind) const {
    return std::any_of(stack_.begin(), stack_.end(), [kind](const Configuration& c) { return c.kind == kind; });
}

// For example, navigate with start and a successful postsale gives navigate([start,
// postsale(true)]).
QString Navigation::description() const {
    QStringList items;
    for (const auto& c : stack_) items << c.description();
    return QStringLiteral("%1([%2])")
        .arg(mode_ == Mode::navigate ? QStringLiteral("navigate") : QStringLiteral("reset"),
             items.join(QStringLiteral(", ")));
}

} // namespace QM::Architecture
