#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>

#include "Core/Subject.h"
#include "Screens/Charge/PostsaleViewStore.h"
#include "Screens/Namespace.h"
#include "UI/ViewController.h"

namespace QM::SupportScreens {
class MessageActionView;
} // namespace QM::SupportScreens

namespace QM::Screens {

// The sheet after a charge: the new payment's summary with its receipt input, or a card
// that says what went wrong and how to go on.
class PostsaleScreen : public UI::ViewController {
    Q_OBJECT
public:
    // Makes the payment's summary over the details store.
    using SummaryFactory =
        std::function<QWidget*(const std::shared_ptr<PostsaleViewStore::DetailsStore>&, QWidget* parent)>;

    explicit PostsaleScreen(std::shared_ptr<PostsaleViewStore::Store> store, SummaryFactory summary = {},
                            QWidget* parent = nullptr);

    // The card shown without a payment to summarise.
    static SupportScreens::MessageActionView* failureContent(const std::shared_ptr<PostsaleViewStore::Store>& store,
                                                             Postsale::State::Failure failure, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void render(const PostsaleViewStore::ViewState& state);

    std::shared_ptr<PostsaleViewStore::Store> store_;
    SummaryFactory summary_;
    Subscription subscription_;
    QPointer<QWidget> content_;
    // What the content was built for: a failure card, or the summary (none).
    std::optional<Postsale::State::Failure> shown_;
};

} // namespace QM::Screens
