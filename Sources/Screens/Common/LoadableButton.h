#pragma once

#include <functional>
#include <optional>

#include <QPushButton>

#include "Core/Loadable.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

class ButtonActivity;

// A button that shows the progress of one operation in its own label: its title while
// idle, a loading title with a turning mark while the operation runs, a success title with
// a check mark, a failure title with a cross. It can be tapped only while the operation is
// idle; the caller's state, handed over on every change, is never changed by the button.
class LoadableButton : public QPushButton {
    Q_OBJECT
public:
    enum class Phase { idle, loading, failed, loaded };

    struct Titles {
        QString title;
        QString loadingTitle;
        QString successTitle;
        std::optional<QString> failureTitle; // the title, when absent
    };

    LoadableButton(std::function<void()> action, Titles titles, QWidget* parent = nullptr);

    template <class V, class F>
    static Phase phase(const Loadable<V, F>& state) {
        if (state.loadedState()) return Phase::loaded; // a failed refresh keeps the success label
        if (state.isIdle()) return Phase::idle;
        return state.isInitialLoading() ? Phase::loading : Phase::failed;
    }

    template <class V, class F>
    void setLoadingState(const Loadable<V, F>& state) {
        setPhase(phase(state));
    }
    void setPhase(Phase phase);
    Phase currentPhase() const { return phase_; }

private:
    void refresh();

    std::function<void()> action_;
    Titles titles_;
    Phase phase_ = Phase::idle;
    ButtonActivity* activity_;
};

} // namespace QM::Screens
