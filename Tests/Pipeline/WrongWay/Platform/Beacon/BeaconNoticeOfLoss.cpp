#include "Platform/Beacon/BeaconNotice.h"
#include "Platform/Beacon/BeaconStatus.h"

// Has the reply header through a kit header and posts, reads a notice's text by member pointer,
// but reaches no manager (a note or a text that names one is not code): the pipeline test lets it
// be.
void announceLoss(NoticeBoard& board, const Notice& notice, QString Notice::*text, QNetworkReply::NetworkError error) {
    // Not sent again with reply->manager()->get(request), nor through a QNetworkAccessManager:
    // the pipeline retries.
    if (beaconLost(error)) board.post(QStringLiteral("reply->manager() lost: ") + notice.*text);
}
