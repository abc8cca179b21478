#include <cstdio>

#include <QCoreApplication>

#include <Quillmark/Quillmark.h>

#include "Processors/TriPOS/ReaderSDKLibrary.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QM::Configuration& configuration = QM::Configuration::defaultConfiguration();
    std::printf("%s %s %d\n", qPrintable(QM::userAgent()), qPrintable(configuration.mode.description()),
                QM::supportsTapToPay() ? 1 : 0);
    // The reader SDK is found where the kit was installed, with no setting.
    const auto reader = QM::ReaderSDKLibrary::load();
    if (!reader->sdk()) {
        std::printf("reader SDK not found: %s\n", qPrintable(reader->unavailableReason()));
        return 1;
    }
    return 0;
}
