#pragma once

#include <QString>

#include "SupportScreens/Namespace.h"

class QMediaPlayer;
class QObject;

namespace QM::SupportScreens {

// Whether this machine can play video, asked before any QMediaPlayer is made: Qt's
// GStreamer backend crashes inside the player's constructor when the GStreamer base
// elements are missing, so `isAvailable()` cannot tell us afterwards.
class MediaPlayback {
public:
    // Empty when playback is possible; otherwise why not (for a tooltip or the log).
    static QString unavailableReason();
    static bool isAvailable() { return unavailableReason().isEmpty(); }

    // A player whose backend can play, or null (with `reason` set) when there is none.
    static QMediaPlayer* makePlayer(QObject* parent, QString* reason = nullptr);
};

} // namespace QM::SupportScreens
