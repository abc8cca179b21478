#include <cstdio>

#include <QCoreApplication>

#include <Quillmark/Quillmark.h>

#include "Processors/TriPOS/ReaderSDKLibrary.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QM::Configuration& configuration = QM::Configuration::defaultConfiguration();
    // A login provider builds from the public headers alone.
    const QM::LoginProvider provider = [](QM::LoginReason) -> QCoro::Task<QM::Result<QM::LoginCredential, QString>> {
        co_return QM::Result<QM::LoginCredential, QString>::success(QM::LoginCredential{QStringLiteral("token")});
    };
    static_cast<void>(provider);
    std::printf("%s %s %d\n", qPrintable(QM::userAgent()), qPrintable(configuration.mode.description()),
                QM::supportsTapToPay() ? 1 : 0);
    // The reader SDK is found where the kit was installed, with no setting.
    const auto reader = QM::Processors::ReaderSDKLibrary::load();
    if (!reader->sdk()) {
        std::printf("reader SDK not found: %s\n", qPrintable(reader->unavailableReason()));
        return 1;
    }
    return 0;
}
