#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "Core/Lifetime.h"
#include "SupportScreens/Namespace.h"

class QMediaPlayer;

namespace QM::SupportScreens {

// A support video fetched whole through the content session, and so through the kit's
// request pipeline with its time-out, answer limit, URL cache and release rule, then handed
// to the player to play from memory: the media backend never fetches an address itself.
// Ending the fetch (deleting it, or its parent going) abandons its request, which closes its
// connection. A load that fails or is refused leaves the player as it was and logs one line.
class VideoFetch : public QObject {
    Q_OBJECT
public:
    VideoFetch(const QUrl& url, QMediaPlayer* player, QObject* parent);
    ~VideoFetch() override;

    // Once its `finished` is connected: a refused load finishes within this call.
    void start();

signals:
    // Once, unless abandoned first: `loaded` when the player has the video as its source,
    // else why not.
    void finished(bool loaded, const QString& reason);

private:
    QUrl url_;
    QPointer<QMediaPlayer> player_;
    std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
    bool started_ = false;
};

} // namespace QM::SupportScreens
