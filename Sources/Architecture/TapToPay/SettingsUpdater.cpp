#include "Architecture/TapToPay/SettingsUpdater.h"

#include "API/BackendClient.h"
#include "API/Models/ModelReading.h"
#include "API/Pipeline/ResponseError.h"
#include "Architecture/Namespace.h"
#include "Core/Json.h"

namespace QM::Architecture {

namespace {

// Whether the backend took the settings, from the answer's status and the envelope's "result"
// alone: what a saved answer carries is never read, and the error of a "Failed" one is kept.
// A success status with no body at all (a 204, or a 200 with nothing in it) is a save.
Result<Nothing, APIError> saveOutcome(const BackendClient::RawResponse& raw) {
    using R = Result<Nothing, APIError>;
    enum class Outcome { success, failure };
    static constexpr std::pair<const char*, Outcome> outcomes[] = {{"Success", Outcome::success},
                                                                   {"Failed", Outcome::failure}};
    const bool statusSaysSaved = raw.statusCode >= 200 && raw.statusCode <= 299;
    if (statusSaysSaved && raw.body.trimmed().isEmpty()) return R::success({});
    const auto document = Json::Document::parse(raw.body);
    if (!document.isSuccess())
        return R::failure(statusSaysSaved ? APIError::decoding(document.error()) : APIError::unexpectedResponse());
    Json::Reader reader(document.value().root());
    const auto outcome = ModelReading::rawValue(reader, "result", outcomes);
    if (outcome == Outcome::failure) {
        const auto data = reader.member("data", true);
        auto error = data ? ResponseError::fromJson(*data, reader.path().child("data"))
                          : Result<ResponseError, DecodingError>::failure(*reader.error());
        if (error.isSuccess()) return R::failure(APIError::response(error.value()));
    }
    if (!statusSaysSaved) return R::failure(APIError::unexpectedResponse());
    if (!reader.ok()) return R::failure(APIError::decoding(*reader.error()));
    if (outcome != Outcome::success) return R::failure(APIError::unexpectedResponse());
    return R::success({});
}

} // namespace

void SettingsUpdater::submit(const BackendClient& api, LoginSettings settings, Report report) {
    api_ = std::make_shared<BackendClient>(api);
    pending_ = Change{std::move(settings), std::move(report)};
    if (!sending_) run(shared_from_this());
}

QCoro::Task<> SettingsUpdater::run(std::shared_ptr<SettingsUpdater> self) {
    self->sending_ = true;
    Report report;
    std::optional<Result<Nothing, APIError>> outcome;
    while (self->pending_) {
        Change change = std::move(*self->pending_);
        self->pending_.reset();
        auto api = self->api_;
        // Built before the wait: GCC 12 can destroy a temporary inside a co_await operand twice.
        Resource resource = Resource::updateSettings(UpdateSettingsRequest{change.settings});
        auto sending = api->send(std::move(resource), nullptr);
        const auto answer = co_await std::move(sending);
        report = std::move(change.report);
        outcome = answer.isSuccess() ? saveOutcome(answer.value()) : Result<Nothing, APIError>::failure(answer.error());
    }
    self->sending_ = false;
    if (report && outcome) report(std::move(*outcome));
}

} // namespace QM::Architecture
