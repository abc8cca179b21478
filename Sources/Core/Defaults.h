#pragma once

#include <memory>

#include <QSettings>
#include <QString>

namespace QM {

// The kit's persistent preference flags. A flag never written, or a missing or
// unreadable settings file, reads as false.
class Defaults {
public:
    Defaults(std::shared_ptr<QSettings> settings, QString keyPrefix);
    // Over the host app's standard settings store.
    static std::shared_ptr<Defaults> standard(const QString& keyPrefix);

    bool isPreviouslyLaunched() const { return flag(QStringLiteral("isPreviouslyLaunched")); }
    void setPreviouslyLaunched(bool value) { set(value, QStringLiteral("isPreviouslyLaunched")); }
    bool isPreviouslyOnboarded() const { return flag(QStringLiteral("isPreviouslyOnboarded")); }
    void setPreviouslyOnboarded(bool value) { set(value, QStringLiteral("isPreviouslyOnboarded")); }

    bool flag(const QString& key) const;
    void set(bool value, const QString& key);
    const QString& keyPrefix() const { return keyPrefix_; }
    QSettings& settings() { return *settings_; }

private:
    std::shared_ptr<QSettings> settings_;
    QString keyPrefix_;
};

} // namespace QM
