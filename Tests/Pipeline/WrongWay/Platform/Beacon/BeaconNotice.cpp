#include "Platform/Beacon/BeaconNotice.h"

// Posts, but to no network manager (it sees none): the pipeline test lets it be.
void announce(NoticeBoard& board) { board.post(QStringLiteral("beacon")); }
