#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include "Architecture/Namespace.h"
#include "Core/Clock.h"
#include "Platform/CameraTextScanner/CameraTextScanner.h"

namespace QM::Architecture {

// What the scanner read off a card; each value absent until found.
struct ScannedCard {
    std::optional<QString> cardNumber;
    std::optional<QString> cardExp;
    std::optional<QString> cardName;

    // Which values were found ("name", "number", "exp"), never the values themselves.
    QStringList foundFields() const;
    friend bool operator==(const ScannedCard&, const ScannedCard&) = default;
};

using RecognizedItem = CameraTextScanner::TextItem;

// One line of a recognised block: equal (and hashed) by block and line, whatever its text.
struct RecognizedTextItem {
    QUuid id;
    int line = 0;
    QString text;
    friend bool operator==(const RecognizedTextItem& a, const RecognizedTextItem& b) {
        return a.id == b.id && a.line == b.line;
    }
};
size_t qHash(const RecognizedTextItem& item, size_t seed = 0);

// Picks the cardholder name, the number and the expiry out of recognised lines and hands
// them over once: as soon as all three are found, or at the first report more than 3 s
// after the first text.
class CardScannerCoordinator {
public:
    CardScannerCoordinator(std::shared_ptr<Clock> clock, std::function<void(const ScannedCard&)> scanCompletion);

    void addRecognizedItems(const QList<RecognizedItem>& items);
    // Hands over what was found now: a still image gives no further reports.
    void finish() { completeScan(); }
    bool completedCardScanning() const { return completedCardScanning_; }

private:
    void processRecognizedItems();
    void completeScan();

    std::shared_ptr<Clock> clock_;
    std::function<void(const ScannedCard&)> scanCompletion_;
    ScannedCard scannedCard_;
    std::optional<QDateTime> firstItemRecognizedDate_;
    QSet<RecognizedTextItem> recognizedItems_;
    QSet<RecognizedTextItem> skippedItems_;
    bool completedCardScanning_ = false;
};

} // namespace QM::Architecture
