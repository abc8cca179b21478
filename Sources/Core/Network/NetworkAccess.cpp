/*
 * Gives each thread one network manager, made on first use, that stores no cookies and follows no
 * redirects by itself. forThisThread keeps it in a thread-local QPointer, which turns null once
 * the manager is deleted, so the next call makes a fresh one. makeShared chooses when it goes: on
 * the application's own thread the exit hook releases it, and on any other thread it is deleted
 * when that thread finishes.
 */
#include "Core/Network/NetworkAccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QThread>

#include "Core/Namespace.h"
#include "Platform/Application/ApplicationExit.h"

namespace QM::Core {

namespace {

// Clients share the manager: a cookie one answer sets must not go with another client's request.
class KeepNoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Sends no cookie with any request, and the next line refuses every cookie an answer sets.
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

QNetworkAccessManager* makeShared() {
    auto* manager = new QNetworkAccessManager();
    manager->setCookieJar(new KeepNoCookies(manager));
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QThread* thread = QThread::currentThread();
    // With no application object, or off its thread, the thread's finished signal deletes the
    // manager on that thread at once.
    if (QCoreApplication::instance() && thread == QCoreApplication::instance()->thread())
        releaseBeforeApplicationExit(manager);
    else
        QObject::connect(
            thread, &QThread::finished, manager, [manager] { delete manager; }, Qt::DirectConnection);
    return manager;
}

} // namespace

QNetworkAccessManager& NetworkAccess::forThisThread() {
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = makeShared();
    return *manager;
}

} // namespace QM::Core
