#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "Core/Subject.h"
#include "Screens/Namespace.h"
#include "Screens/Transactions/ReceiptInputViewStore.h"

class QPushButton;

namespace QM::UI {
class ErrorText;
}

namespace QM::Screens {

class ButtonActivity;
class EmailOrPhoneTextField;

// Where the merchant sends the payer a receipt by e-mail or text: the contact field, a send
// button that tells how the send goes, "Skip" on the postsale sheet, and "Done" once the
// input is hidden. It only shows the receipt state and sends its actions.
class ReceiptInputScreen : public QWidget {
    Q_OBJECT
public:
    ReceiptInputScreen(std::shared_ptr<ReceiptInputViewStore::Store> store,
                       TransactionSummaryViewStore::Configuration configuration, const QString& region,
                       std::function<void()> onDone, QWidget* parent = nullptr);

    // Sends the typed contact, or only raises the validation message when it is no contact.
    void sendReceipt();
    void skip();
    EmailOrPhoneTextField* field() const { return field_; }

private:
    void render(const Receipt::State& state);

    std::shared_ptr<ReceiptInputViewStore::Store> store_;
    TransactionSummaryViewStore::Configuration configuration_;
    std::function<void()> onDone_;
    bool showValidation_ = false;
    EmailOrPhoneInput shownInput_;
    Subscription subscription_;

    QWidget* visible_ = nullptr;
    UI::ErrorText* message_ = nullptr;
    EmailOrPhoneTextField* field_ = nullptr;
    QPushButton* send_ = nullptr;
    ButtonActivity* sendActivity_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* done_ = nullptr;
    // Where the keys went when a control of the input that had them went.
    bool handedOn_ = false;
    QPointer<QWidget> handedTo_;
};

} // namespace QM::Screens
