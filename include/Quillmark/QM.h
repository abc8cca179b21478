#pragma once

#include <optional>

#include <QString>

#include <Quillmark/Configuration.h>
#include <Quillmark/Login.h>

class QWidget;

// Before it makes its application object, a host sets
// QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts): the kit's web pages run in Qt WebEngine,
// which shares its GL contexts with the application's and can be told so only before it exists.
// The object names a host's UI tests may rely on are listed in the kit's README.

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

// Starts the Tap to Pay flow over the host's top window, full screen. On a device that cannot
// take Tap to Pay it shows the payment form instead when the configuration asks for it, else a
// notice that the device is not supported. The completion is called once, after the flow's
// screens were dismissed, with the reason. Nothing is shown while the host has no window, or
// while a Tap to Pay flow is already live.
void startTapToPay(const QString& subscriptionKey, const Configuration& configuration, LoginProvider loginProvider,
                   Completion completion);

// The same flow, not presented: the host shows the widget it receives (and owns it) and takes it
// away in the completion. None in a prerelease mode while a Tap to Pay flow is already live.
QWidget* makeTapToPayController(const QString& subscriptionKey, const Configuration& configuration,
                                LoginProvider loginProvider, std::optional<QString> bearerToken, Completion completion);

// The web features, logged in with the host's credential: the payment form, invoicing, the
// checkout pages and the full web application. Each start entry presents its feature full
// screen over the host's top window (nothing while the host has no window); each make entry
// returns it for the host to show (the host owns it and takes it away in the completion). The
// completion is called once, after the feature's screens were closed, with the reason. A host
// may quit, or call std::exit() from the application's thread at any moment, with a made widget
// alive: the kit's pages, windows and work end before the application and the web engine do, and
// the widget may still be deleted after the application's loop has returned. Its Close then still closes the feature
// and calls the completion once. The web engine itself can crash a process that calls std::exit()
// before its first page has finished loading (within about 200 ms of a view first showing), kit or
// no kit: a host that may end then quits the application's loop instead.
void startPaymentForm(const QString& subscriptionKey, const LoginCredential& loginCredential,
                      const Configuration& configuration, Completion completion);
void startInvoicing(const QString& subscriptionKey, const LoginCredential& loginCredential,
                    const Configuration& configuration, Completion completion);
void startCheckoutPages(const QString& subscriptionKey, const LoginCredential& loginCredential,
                        const Configuration& configuration, Completion completion);
void startFullQuillmark(const QString& subscriptionKey, const LoginCredential& loginCredential,
                        const Configuration& configuration, Completion completion);
QWidget* makePaymentFormViewController(const QString& subscriptionKey, const LoginCredential& loginCredential,
                                       const Configuration& configuration, Completion completion);
QWidget* makeInvoicingViewController(const QString& subscriptionKey, const LoginCredential& loginCredential,
                                     const Configuration& configuration, Completion completion);
QWidget* makeCheckoutPagesViewController(const QString& subscriptionKey, const LoginCredential& loginCredential,
                                         const Configuration& configuration, Completion completion);
QWidget* makeFullQuillmarkViewController(const QString& subscriptionKey, const LoginCredential& loginCredential,
                                         const Configuration& configuration, Completion completion);

// Ends what the kit shows over the host's top window: the Tap to Pay flow closes with the
// reason "stopped" (its completion is called); anything else is dismissed without a completion.
void stop();

} // namespace QM
