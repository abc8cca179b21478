#pragma once

#include <functional>
#include <optional>

#include "Architecture/ManualCardEntry/ManualCardEntryCardRef.h"
#include "Core/Unimplemented.h"

namespace QM {

// The card-reference service as the keyed charge reaches it: the typed card in, its reference
// or the failure out. The live value posts to the service; a test answers itself. Never given,
// it reports itself by name and fails.
struct CardReferenceClient {
    using Answer = Result<ManualCardEntryCardRef::Response, ManualCardEntryCardRef::Failure>;
    using Request = std::function<QCoro::Task<Answer>(Mode mode, Secret apiKey, std::optional<QString> challengeToken,
                                                      ManualCardEntrySettings settings,
                                                      ManualCardExpandedProcessingDetails details)>;

    Request requestCardRef = [](Mode, Secret, std::optional<QString>, ManualCardEntrySettings,
                                ManualCardExpandedProcessingDetails) -> QCoro::Task<Answer> {
        const QString endpoint = QStringLiteral("CardReferenceClient.requestCardRef");
        Unimplemented::report(endpoint);
        co_return Answer::failure(
            ManualCardEntryError::carrying(ManualCardEntryError::Kind::cardRefError, Unimplemented::message(endpoint)));
    };

    static CardReferenceClient live() {
        CardReferenceClient client;
        client.requestCardRef = &ManualCardEntryCardRef::requestCardRef;
        return client;
    }
};

} // namespace QM
