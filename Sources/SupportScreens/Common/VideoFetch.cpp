/*
 * Fetches a support video whole through the content session and hands its bytes to the player from
 * memory. The coroutine holds the fetch by QPointer and shares the Lifetime, which the destructor
 * ends so the session can drop the request. The callback emits finished: false with a reason when
 * the player is gone or the answer is not 2xx, and true after setting the source.
 */
#include "SupportScreens/Common/VideoFetch.h"

#include <functional>

#include <QBuffer>
#include <QMediaPlayer>

#include <qcoro/qcorotask.h>

#include "Core/Log.h"
#include "SupportContent/ContentSession.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

namespace {

QCoro::Task<> fetchInto(QPointer<VideoFetch> fetch, QUrl url, std::shared_ptr<Lifetime> lifetime,
                        std::function<void(VideoFetch*, const ContentSession::Download&)> done) {
    QCoro::Task<ContentSession::Download> request =
        ContentSession::shared().get(url, false, true, ContentSession::defaultTimeout, std::move(lifetime));
    const ContentSession::Download download = co_await request;
    if (!fetch) co_return; // abandoned: its screen went
    done(fetch.data(), download);
}

} // namespace

VideoFetch::VideoFetch(const QUrl& url, QMediaPlayer* player, QObject* parent)
    : QObject(parent), url_(url), player_(player) {}

// Ending the shared lifetime marks the request as abandoned for the session, even while the
// coroutine still waits.
VideoFetch::~VideoFetch() { lifetime_->end(); }

void VideoFetch::start() {
    // A second call returns at once, so one fetch issues one request.
    if (started_) return;
    started_ = true;
    fetchInto(this, url_, lifetime_, [url = url_](VideoFetch* self, const ContentSession::Download& download) {
        // player_ is a QPointer, so a player deleted during the download reads as null here.
        if (!self->player_) {
            emit self->finished(false, QStringLiteral("The player has gone"));
            return;
        }
        if (!download.isHTTPSuccess()) {
            // Only a 2xx answer is the video; a redirect is not followed. A refused address has
            // the session's line already.
            const QString reason =
                download.succeeded() ? QStringLiteral("HTTP %1").arg(download.status) : download.error;
            if (!download.refused)
                Log::shared().log(QStringLiteral("Support video not loaded: %1: %2")
                                      .arg(Log::outside(url.toString(QUrl::FullyEncoded)), Log::outside(reason)),
                                  Log::Severity::error);
            emit self->finished(false, reason);
            return;
        }
        // The player reads the bytes from memory; the address only names them.
        auto* bytes = new QBuffer(self->player_);
        bytes->setData(download.body);
        bytes->open(QIODevice::ReadOnly);
        self->player_->setSourceDevice(bytes, url);
        emit self->finished(true, {});
    });
}

} // namespace QM::SupportScreens
