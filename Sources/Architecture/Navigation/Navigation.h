#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QString>
#include <QUrl>

#include "Architecture/Namespace.h"

namespace QM::Architecture {

// The wanted screen stack of the Tap to Pay flow; the flow controller turns it into screens.
class Navigation {
public:
    // A web page shown inside the flow. Pages compare by their URL without its query, so a
    // page whose token query changes on every login is not rebuilt.
    struct WebViewState {
        QString title;
        QUrl url;
        friend bool operator==(const WebViewState& a, const WebViewState& b);
    };

    // The screens of the flow; the two cases with a payload are webview and postsale.
    struct Configuration {
        enum class Kind {
            webview,
            postsale,
            start,
            loading,
            manualCardEntry,
            manualCardProcessor,
            manualCardEntryError,
            waitingForPaymentEnablement,
            waitingForApprovalForTapToPay,
            cardEducation,
            firstTimeSetup,
            phoneEducation,
            notEnabled,
            presale,
            tapToPay,
            transactions,
            transactionDetails,
            transactionDeclined,
            settings,
            support,
            tips,
            cancellationSupport,
        };

        Kind kind = Kind::start;
        std::optional<WebViewState> webView; // only for webview
        bool succeeded = false;              // only for postsale

        static Configuration webview(WebViewState state);
        static Configuration postsale(bool succeeded);
        static Configuration of(Kind kind);

        // The navigation title of the screen, when it has one.
        std::optional<QString> title() const;
        bool isBackNavigable() const;
        QString description() const;

        friend bool operator==(const Configuration& a, const Configuration& b);
    };

    using Stack = std::vector<Configuration>;
    enum class Mode { navigate, reset };

    static Navigation navigate(Stack stack) { return Navigation(Mode::navigate, std::move(stack)); }
    static Navigation reset(Stack stack) { return Navigation(Mode::reset, std::move(stack)); }
    static Navigation navigate(std::initializer_list<Configuration::Kind> kinds);

    Mode mode() const { return mode_; }
    const Stack& stack() const { return stack_; }
    bool contains(Configuration::Kind kind) const;
    QString description() const;

    friend bool operator==(const Navigation&, const Navigation&) = default;

private:
    Navigation(Mode mode, Stack stack) : mode_(mode), stack_(std::move(stack)) {}

    Mode mode_ = Mode::navigate;
    Stack stack_;
};

// The URL with its query removed; the URL unchanged when it cannot be rebuilt.
QUrl urlWithoutQuery(const QUrl& url);

} // namespace QM::Architecture
