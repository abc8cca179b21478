#pragma once

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Keeps a manager of its own, named but not defined here, and gets with a call of its own.
class BeaconContent : public QObject {
public:
    static BeaconContent& shared();
    QByteArray get(const QUrl& url);

private:
    QNetworkAccessManager* network_ = nullptr;
};
