#pragma once

#include <QHttpServer>

// The services a keyed charge reaches beyond the canned backend answers: the challenge page,
// the card-reference endpoint, the device-data collector and the backend's direct payment,
// which no canned set answers. The tour plays them on 127.0.0.1 and points the kit at them
// through the host's settings, as a host testing against its own servers would.
class TourServices {
public:
    // Listens and writes the settings; false when no port could be had.
    bool start();

private:
    QHttpServer server_;
};
