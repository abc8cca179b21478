#pragma once

#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>

#include <Quillmark/Result.h>

namespace QM {

// The host's credential for the backend's token login.
struct LoginCredential {
    QString token;
    friend bool operator==(const LoginCredential&, const LoginCredential&) = default;
};

enum class LoginReason { first, retry, timer, polling };
QString description(LoginReason reason);

enum class DismissalReason { userInitiated, notAuthorized, forbidden, stopped };
QString description(DismissalReason reason);

// Given by the host: turns a reason into a credential, or fails with a text
// that says why. Called on the main thread.
using LoginProvider = std::function<QCoro::Task<Result<LoginCredential, QString>>(LoginReason)>;

// Given by the host: called once, after the kit's screens were dismissed.
using Completion = std::function<void(DismissalReason)>;

} // namespace QM
