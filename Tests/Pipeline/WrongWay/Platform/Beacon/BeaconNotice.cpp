#include "Platform/Beacon/BeaconNotice.h"

// Posts, but to no network manager (it sees none), by name, by another name of the board or by
// member pointer: the pipeline test lets it be.
using Notices = NoticeBoard;

void announce(NoticeBoard& board) { board.post(QStringLiteral("beacon")); }

void announceLater(Notices& board) {
    auto say = &Notices::post;
    (board.*say)(QStringLiteral("beacon"));
}
