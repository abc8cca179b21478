/*
 * Gathers text recognised by the camera scanner into a set of lines keyed by block and line index.
 * After each report it tries every unclaimed line as a cardholder name, then a number, then an
 * expiry, and takes each field from the first line that yields it. A line that yields a field is
 * marked skipped. The card goes to the completion callback once: when all three fields are found,
 * when a report comes more than 3000 ms after the first, or on finish(). After that the
 * coordinator never completes again.
 */
#include "Architecture/ManualCardEntry/CardScannerCoordinator.h"
#include "Core/Log.h"

#include <QStringList>

#include "Architecture/ManualCardEntry/CardDataRules.h"
#include "Architecture/ManualCardEntry/CardholderName.h"
#include "Architecture/Namespace.h"

namespace QM::Architecture {

QStringList ScannedCard::foundFields() const {
    QStringList names;
    if (cardName) names << QStringLiteral("name");
    if (cardNumber) names << QStringLiteral("number");
    if (cardExp) names << QStringLiteral("exp");
    return names;
}

// Hashes only the block id and line, matching operator==, so a line's newer text lands on the same
// set entry.
size_t qHash(const RecognizedTextItem& item, size_t seed) { return qHashMulti(seed, item.id, item.line); }

CardScannerCoordinator::CardScannerCoordinator(std::shared_ptr<Clock> clock,
                                               std::function<void(const ScannedCard&)> scanCompletion)
    : clock_(std::move(clock)), scanCompletion_(std::move(scanCompletion)) {
    recognizedItems_.reserve(64);
    skippedItems_.reserve(64);
}

void CardScannerCoordinator::addRecognizedItems(const QList<RecognizedItem>& items) {
    for (const auto& item : items) {
        // The index is the line's position in the block's transcript. Blank lines are skipped but
        // still take up an index, so later lines keep the same keys from one report to the next.
        const QStringList lines = item.transcript.split(QLatin1Char('\n'));
        for (int index = 0; index < lines.size(); ++index) {
            const QString& line = lines.at(index);
            if (line.trimmed().isEmpty()) continue;
            // The newest text of a line wins.
            RecognizedTextItem textItem{item.id, index, line};
            // QSet::insert keeps an equal element that is already present, so the old entry must
            // be removed first for the new text to replace it. A claimed line keeps its key in
            // skippedItems_ and stays skipped whatever its new text.
            recognizedItems_.remove(textItem);
            recognizedItems_.insert(textItem);
        }
    }
    processRecognizedItems();
}

void CardScannerCoordinator::processRecognizedItems() {
    const QDateTime now = clock_->now();
    if (!firstItemRecognizedDate_) {
        firstItemRecognizedDate_ = now;
    } else if (firstItemRecognizedDate_->msecsTo(now) > 3000) {
        completeScan();
        return;
    }
    // Counts only: the lines themselves may be card data.
    Log::print(
        QStringLiteral("Checking %1 items (%2 skipped).. ").arg(recognizedItems_.size()).arg(skippedItems_.size()));
    for (const auto& candidate : std::as_const(recognizedItems_)) {
        if (skippedItems_.contains(candidate)) continue;
        // Each line fills at most one field, tried in the order name, number, expiry. A field
        // already found is not looked for again.
        bool found = false;
        if (!scannedCard_.cardName) {
            if (const auto name = CardholderName::parse(candidate.text)) {
                scannedCard_.cardName = name;
                found = true;
            }
        }
        if (!found && !scannedCard_.cardNumber) {
            if (const auto number = CardDataRules::parseCardNumber(candidate.text, false)) {
                scannedCard_.cardNumber = number;
                found = true;
            }
        }
        if (!found && !scannedCard_.cardExp) {
            if (const auto expiry = CardDataRules::parseExpiration(candidate.text, false)) {
                scannedCard_.cardExp = expiry;
                found = true;
            }
        }
        if (found) skippedItems_.insert(candidate);
    }
    if (scannedCard_.cardNumber && scannedCard_.cardName && scannedCard_.cardExp) completeScan();
}

void CardScannerCoordinator::completeScan() {
    // Guards the one-time handover, since the timer path, a full card and finish() can each reach
    // this point.
    if (completedCardScanning_) return;
    completedCardScanning_ = true;
    const ScannedCard card = scannedCard_;
    // State is reset before the callback runs. The callback gets the copy, and the coordinator
    // keeps no scanned text afterwards.
    scannedCard_ = {};
    firstItemRecognizedDate_.reset();
    recognizedItems_.clear();
    skippedItems_.clear();
    if (scanCompletion_) scanCompletion_(card);
}

} // namespace QM::Architecture
