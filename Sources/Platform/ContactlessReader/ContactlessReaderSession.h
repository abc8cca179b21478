#pragma once

#include <memory>
#include <variant>

#include <qcoro/qcorotask.h>

#include "Platform/ContactlessReader/ContactlessReadError.h"
#include "Platform/ContactlessReader/ContactlessReadResult.h"
#include "Platform/ContactlessReader/ContactlessTransactionRequest.h"
#include "Platform/Namespace.h"

namespace QM::Platform {

class ContactlessReader;

// A prepared reading session; it expires when its reader reports "notReady".
class ContactlessReaderSession : public std::enable_shared_from_this<ContactlessReaderSession> {
public:
    ContactlessReaderSession(std::weak_ptr<ContactlessReader> reader, int generation);

    // Reads one card for the request; the reader shows its own reading interface meanwhile.
    QCoro::Task<std::variant<ContactlessReadResult, ContactlessReadError>>
    readPaymentCard(ContactlessTransactionRequest request);

    bool isBusy() const { return busy_; }

private:
    std::weak_ptr<ContactlessReader> reader_;
    int generation_;
    bool busy_ = false;
};

} // namespace QM::Platform
