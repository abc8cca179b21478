#pragma once

#include "Core/Namespace.h"

class QNetworkAccessManager;

namespace QM::Core {

// The network manager the kit's clients on the calling thread share: one HTTP thread and one
// connection pool, where a manager per client would start a thread of its own for each.
// Shared, it keeps nothing of one client's answers for another: no cookie is stored and no
// answer cached. Redirects are never followed by default (each
// request of the pipeline says so too). It is deleted before the application object goes,
// or with its thread; the next call then makes a new one.
struct NetworkAccess {
    static QNetworkAccessManager& forThisThread();
};

} // namespace QM::Core
