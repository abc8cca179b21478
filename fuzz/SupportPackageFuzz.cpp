// Feeds arbitrary bytes to the support-content decoder: it must answer with a package
// or an error, never crash, and a package it accepts must survive a write and re-read.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "SupportContent/Package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QM::Support::HostApp host{QStringLiteral("co.example.pos"), QStringLiteral("1.2.3")};
    const auto package = QM::Support::Package::decode(bytes, host);
    if (package.isSuccess()) {
        const auto& p = package.value();
        (void)p.pageSetsByID();
        (void)p.minimumDuration(QM::Support::LoadingFlow::tapToPay);
        const auto again = QM::Support::Package::decode(QM::Json::serialize(p.toJson()), host);
        if (!again.isSuccess()) __builtin_trap();
    }
    (void)QM::Support::Target::fromString(QString::fromUtf8(bytes));
    (void)QM::Support::SemanticVersion::parse(QString::fromUtf8(bytes));
    return 0;
}
