#include <QtTest>

#include <variant>

#include "Core/Overloaded.h"
#include "Core/Store.h"
#include "Harness/EventTimeout.h"

using namespace QM;
using namespace QM::Core;

namespace {

struct Increment {
    friend bool operator==(const Increment&, const Increment&) = default;
};
struct Noop {
    friend bool operator==(const Noop&, const Noop&) = default;
};
struct Echo {
    int value;
    friend bool operator==(const Echo&, const Echo&) = default;
};
struct Later {
    friend bool operator==(const Later&, const Later&) = default;
};
struct StartLoading {
    friend bool operator==(const StartLoading&, const StartLoading&) = default;
};
struct FinishLoading {
    friend bool operator==(const FinishLoading&, const FinishLoading&) = default;
};
using Action = std::variant<Increment, Noop, Echo, Later, StartLoading, FinishLoading>;

struct State {
    int count = 0;
    QList<int> echoes;
    bool loading = false;
    friend bool operator==(const State&, const State&) = default;
};

struct Env {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
};

Reducer<State, Action, Env> counter() {
    return Reducer<State, Action, Env>([](State& s, const Action& a, Env& env) -> std::optional<Effect<Action>> {
        return std::visit(overloaded{
                              [&](const Increment&) -> std::optional<Effect<Action>> {
                                  ++s.count;
                                  return Effect<Action>::send(Echo{s.count});
                              },
                              [&](const Noop&) -> std::optional<Effect<Action>> { return std::nullopt; },
                              [&](const Echo& e) -> std::optional<Effect<Action>> {
                                  s.echoes.append(e.value);
                                  return std::nullopt;
                              },
                              [&](const Later&) -> std::optional<Effect<Action>> {
                                  return Effect<Action>::task(
                                      [clock = env.clock](Sender<Action> send) -> QCoro::Task<> {
                                          co_await clock->sleep(std::chrono::seconds(5));
                                          send(Echo{99});
                                      });
                              },
                              [&](const StartLoading&) -> std::optional<Effect<Action>> {
                                  s.loading = true;
                                  return std::nullopt;
                              },
                              [&](const FinishLoading&) -> std::optional<Effect<Action>> {
                                  s.loading = false;
                                  return std::nullopt;
                              },
                          },
                          a);
    });
}

struct Parent {
    State child;
    int writes = 0;
    friend bool operator==(const Parent&, const Parent&) = default;
};
struct Wrapped {
    Action action;
    friend bool operator==(const Wrapped&, const Wrapped&) = default;
};
struct Other {
    friend bool operator==(const Other&, const Other&) = default;
};
using PA = std::variant<Wrapped, Other>;

// A sheet with an optional part, as the flow's postsale state is: `Bump` changes the part,
// `Touch` something else, `Drop` takes the part away. Each action is logged in the state.
struct Bump {
    friend bool operator==(const Bump&, const Bump&) = default;
};
struct Touch {
    friend bool operator==(const Touch&, const Touch&) = default;
};
struct Drop {
    friend bool operator==(const Drop&, const Drop&) = default;
};
using SheetAction = std::variant<Bump, Touch, Drop>;

struct Sheet {
    std::optional<State> part = State{};
    int other = 0;
    QStringList log;
    friend bool operator==(const Sheet&, const Sheet&) = default;
};

Reducer<Sheet, SheetAction, Env> sheetReducer() {
    return Reducer<Sheet, SheetAction, Env>(
        [](Sheet& s, const SheetAction& a, Env&) -> std::optional<Effect<SheetAction>> {
            std::visit(overloaded{[&](const Bump&) {
                                      s.log << QStringLiteral("bump");
                                      if (s.part) ++s.part->count;
                                  },
                                  [&](const Touch&) {
                                      s.log << QStringLiteral("touch");
                                      ++s.other;
                                  },
                                  [&](const Drop&) {
                                      s.log << QStringLiteral("drop");
                                      s.part.reset();
                                  }},
                       a);
            return std::nullopt;
        });
}

} // namespace

class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void sendRunsReducerThenPublishesThenNestedEffect() {
        auto store = Store<State, Action, Env>::make({}, counter(), Env{});
        QList<State> subjectStates;
        QList<State> published;
        int willChange = 0;
        auto s1 = store->stateSubject().subscribeFuture([&](const State& s) { subjectStates.append(s); });
        auto s2 = store->statePublisher().subscribe([&](const State& s) { published.append(s); });
        auto s3 = store->objectWillChange().subscribe([&] { ++willChange; });
        QCOMPARE(published.size(), 1); // the current state at once

        store->send(Increment{});
        // The nested Echo saw the incremented state, and both states were published in order.
        QCOMPARE(store->state().echoes, QList<int>{1});
        QCOMPARE(subjectStates.size(), 2);
        QCOMPARE(subjectStates[0].count, 1);
        QVERIFY(subjectStates[0].echoes.isEmpty());
        QCOMPARE(willChange, 2);

        // An unchanged state reaches the subject again but not the deduplicating publisher.
        store->send(Noop{});
        QCOMPARE(subjectStates.size(), 3);
        QCOMPARE(published.size(), 3);
        QCOMPARE(&store->statePublisher(), &store->statePublisher());
    }

    // A view that sends while it is told of a state does not run its action inside the one that
    // made that state: every view sees the states in order, each after a whole action, and the
    // actions run in the order they were sent (an effect's before the view's).
    void sendFromAStateCallbackWaitsItsTurn() {
        auto store = Store<State, Action, Env>::make({}, counter(), Env{});
        QList<State> first, second;
        auto s1 = store->stateSubject().subscribeFuture([&](const State& s) {
            first.append(s);
            if (s.count == 1 && s.echoes.isEmpty()) store->send(Increment{});
        });
        auto s2 = store->stateSubject().subscribeFuture([&](const State& s) { second.append(s); });
        store->send(Increment{});
        QCOMPARE(store->state().echoes, (QList<int>{1, 2}));
        QCOMPARE(second, first);
        QList<std::pair<int, QList<int>>> seen;
        for (const auto& s : second) seen.append({s.count, s.echoes});
        QCOMPARE(seen, (QList<std::pair<int, QList<int>>>{{1, {}}, {1, {1}}, {2, {1}}, {2, {1, 2}}}));

        // The store is free again: a later send runs at once.
        store->send(Noop{});
        QCOMPARE(second.size(), 5);
    }

    void releasedStoreDropsLateSendsButTaskRunsOn() {
        Env env;
        auto clock = env.clock;
        auto store = Store<State, Action, Env>::make({}, counter(), env);
        int reducerRuns = 0;
        auto sub = store->stateSubject().subscribeFuture([&](const State&) { ++reducerRuns; });
        store->send(Later{});
        QCOMPARE(clock->pendingSleepers(), 1u);
        std::weak_ptr<Store<State, Action, Env>> weak = store;
        store.reset();
        QVERIFY(weak.expired());
        clock->advance(std::chrono::seconds(5)); // the task resumes, its send is dropped
        QCOMPARE(clock->pendingSleepers(), 0u);
        QCOMPARE(reducerRuns, 1);
    }

    // A closed store's waits end at once, with the test clock and the real one: its effects run
    // out, drop their sends and free what they hold instead of keeping it for the wait.
    void releasedStoreEndsItsEffectsWaits() {
        const std::vector<std::shared_ptr<Clock>> clocks{std::make_shared<TestClock>(), SystemClock::shared()};
        for (const auto& clock : clocks) {
            auto ended = std::make_shared<bool>(false);
            auto reducer = Reducer<State, Action, Env>([clock, ended](State&, const Action&, Env&) {
                return std::optional(Effect<Action>::runAfter(clock, std::chrono::hours(1),
                                                              [ended](Sender<Action> send) -> QCoro::Task<> {
                                                                  *ended = true;
                                                                  send(Echo{1});
                                                                  co_return;
                                                              }));
            });
            auto store = Store<State, Action, Env>::make({}, reducer, Env{});
            store->send(Noop{});
            QVERIFY(!*ended);
            store.reset();
            QVERIFY(*ended);
        }
    }

    void taskEffectSendsAfterTheClockMoves() {
        Env env;
        auto store = Store<State, Action, Env>::make({}, counter(), env);
        store->send(Later{});
        env.clock->advance(std::chrono::seconds(4));
        QVERIFY(store->state().echoes.isEmpty());
        env.clock->advance(std::chrono::seconds(1));
        QCOMPARE(store->state().echoes, QList<int>{99});
    }

    // Effects under an id: a start with cancelInFlight replaces the one running, cancel(id) ends
    // it at once (its wait included) and drops what it would send; others run on.
    void effectsAreCancelledByTheirID() {
        auto clock = std::make_shared<TestClock>();
        using E = Effect<Action>;
        auto reducer = Reducer<State, Action, Env>([clock](State& s, const Action& a, Env&) -> std::optional<E> {
            if (std::holds_alternative<Increment>(a)) {
                ++s.count;
                return E::sendAfter(clock, std::chrono::seconds(5), Echo{s.count}).cancellable("echo", true);
            }
            if (std::holds_alternative<Later>(a)) return E::sendAfter(clock, std::chrono::seconds(5), Echo{99});
            if (std::holds_alternative<Noop>(a)) return E::cancel("echo");
            if (const auto* e = std::get_if<Echo>(&a)) s.echoes.append(e->value);
            return std::nullopt;
        });
        auto store = Store<State, Action, Env>::make({}, reducer, Env{});
        store->send(Increment{});
        clock->advance(std::chrono::seconds(3));
        store->send(Increment{}); // the first echo never comes
        store->send(Later{});
        QCOMPARE(clock->pendingSleepers(), 2u);
        clock->advance(std::chrono::seconds(5));
        QCOMPARE(store->state().echoes, (QList<int>{2, 99}));

        store->send(Increment{});
        store->send(Later{});
        store->send(Noop{});
        QCOMPARE(clock->pendingSleepers(), 1u);
        clock->advance(std::chrono::seconds(5));
        QCOMPARE(store->state().echoes, (QList<int>{2, 99, 99}));
        store->send(Noop{}); // nothing running under it: harmless
    }

    void childStoreForwardsToParentAndPublishesOnce() {
        auto parent = Store<State, Action, Env>::make({}, counter(), Env{});
        auto child = parent->scope<int, Increment>([](const State& s) { return s.count; },
                                                   [](const Increment& i) { return Action(i); });
        QList<int> childStates;
        auto sub = child->statePublisher().subscribe([&](int v) { childStates.append(v); });
        child->send(Increment{});
        QCOMPARE(parent->state().count, 1);
        QCOMPARE(child->state(), 1);
        QCOMPARE(childStates, (QList<int>{0, 1}));

        // A child hears of a send only when its own part changed: once for the increment (its
        // echo included), never for actions that leave its part alone.
        auto counted =
            parent->scope<int, Action>([](const State& s) { return s.count; }, [](const Action& a) { return a; });
        int willChange = 0;
        int published = 0;
        auto s1 = counted->objectWillChange().subscribe([&] { ++willChange; });
        auto s2 = counted->stateSubject().subscribeFuture([&](const int&) { ++published; });
        counted->send(Noop{});
        counted->send(Echo{5});
        QCOMPARE(parent->state().echoes, (QList<int>{1, 5}));
        QCOMPARE(published, 0);
        counted->send(Increment{});
        QCOMPARE(counted->state(), 2);
        QCOMPARE(published, 1);
        QCOMPARE(willChange, 1);

        // The parent never keeps its children alive.
        std::weak_ptr<Store<int, Increment, Env>> weakChild = child;
        child.reset();
        QVERIFY(weakChild.expired());
        parent->send(Increment{});
        QCOMPARE(parent->state().count, 3);
    }

    // The postsale sheet's stack in small: a view of the optional part, the part unwrapped, and a
    // borrowed field of it. Each level reads through the root, is told only when its own part
    // changed, and keeps showing the last part once it went away.
    void scopesOfScopesHearOnlyOfTheirPart() {
        auto root = Store<Sheet, SheetAction, Env>::make({}, sheetReducer(), Env{});
        int viewsBuilt = 0;
        auto view = root->scope<std::optional<State>>([&](const Sheet& s) {
            ++viewsBuilt;
            return s.part;
        });
        auto unwrapped = view->unwrapped();
        auto count = unwrapped->scope(&State::count);
        auto other = root->scope(&Sheet::other);
        QList<int> counts, others, parts;
        auto s1 = count->statePublisher().subscribe([&](const int& c) { counts << c; });
        auto s2 = other->statePublisher().subscribe([&](const int& o) { others << o; });
        auto s3 = unwrapped->statePublisher().subscribe([&](const State& p) { parts << p.count; });
        // The same part under a screen's environment, as the payment summary takes it.
        auto summary = unwrapped->withEnvironment(QStringLiteral("screen"));
        QList<int> summaries;
        auto s4 = summary->statePublisher().subscribe([&](const State& p) { summaries << p.count; });
        // A borrowed part is its parent's own: reading it copies nothing.
        QCOMPARE(&unwrapped->state(), &*view->state());
        QCOMPARE(&summary->state(), &unwrapped->state());
        QCOMPARE(&count->state(), &view->state()->count);
        QCOMPARE(&other->state(), &root->state().other);

        count->send(Touch{});
        count->send(Bump{});
        summary->send(Bump{});
        QCOMPARE(counts, (QList<int>{0, 1, 2}));
        QCOMPARE(parts, (QList<int>{0, 1, 2}));
        QCOMPARE(summaries, (QList<int>{0, 1, 2}));
        QCOMPARE(others, (QList<int>{0, 1}));

        // Gone: nobody below the view hears of it, and they show the last part present.
        root->send(Drop{});
        root->send(Touch{});
        QCOMPARE(counts, (QList<int>{0, 1, 2}));
        QCOMPARE(parts, (QList<int>{0, 1, 2}));
        QCOMPARE(summaries, (QList<int>{0, 1, 2}));
        QCOMPARE(view->state(), std::optional<State>());
        QCOMPARE(unwrapped->state().count, 2);
        QCOMPARE(count->state(), 2);
        QVERIFY(!view->unwrapped()); // nothing to unwrap any more
        QCOMPARE(viewsBuilt, 6);     // once made, then once per action, never per level or per read
        QCOMPARE(root->state().log, (QStringList{"touch", "bump", "bump", "drop", "touch"}));
    }

    // A view that only its own scopes follow is not compared as a whole, yet each of them still
    // hears only of its own part; a screen following the view itself hears only of real changes.
    void viewFollowedByItsScopesAloneTellsEachOnlyOfItsPart() {
        using Pair = std::pair<int, int>;
        auto root = Store<Sheet, SheetAction, Env>::make({}, sheetReducer(), Env{});
        auto view = root->scope<Pair>([](const Sheet& s) { return Pair{s.part ? s.part->count : -1, s.other}; });
        auto count = view->scope(&Pair::first);
        auto other = view->scope(&Pair::second);
        QList<int> counts, others;
        QList<Pair> views;
        auto s1 = count->statePublisher().subscribe([&](const int& c) { counts << c; });
        auto s2 = other->statePublisher().subscribe([&](const int& o) { others << o; });

        root->send(Bump{});
        root->send(Touch{});
        root->send(Drop{});
        root->send(Bump{}); // the part is gone: the view stays as it was
        QCOMPARE(counts, (QList<int>{0, 1, -1}));
        QCOMPARE(others, (QList<int>{0, 1}));

        auto s3 = view->statePublisher().subscribe([&](const Pair& p) { views << p; });
        root->send(Bump{});
        root->send(Touch{});
        QCOMPARE(views, (QList<Pair>{{-1, 1}, {-1, 2}}));
        QCOMPARE(counts, (QList<int>{0, 1, -1}));
        QCOMPARE(others, (QList<int>{0, 1, 2}));
    }

    // A child's effect that does nothing stays nothing once lifted into the parent, and merging
    // it adds nothing: the store then starts no work for the action.
    void effectThatDoesNothingStaysNothing() {
        using E = Effect<Action>;
        QVERIFY(E::none().map<PA>([](const Action& a) { return PA(Wrapped{a}); }).isNone());
        QVERIFY(E::merge(E::none(), std::nullopt)->isNone());
        QVERIFY(!E::merge(E::none(), E::send(Noop{}))->isNone());
        QVERIFY(!E::merge(E::send(Noop{}), E::none())->isNone());
    }

    // A view nobody follows is made only when read, and only after the state moved: sends that
    // no one reads cost it nothing.
    void unfollowedViewIsMadeWhenRead() {
        auto root = Store<Sheet, SheetAction, Env>::make({}, sheetReducer(), Env{});
        int built = 0;
        auto other = root->scope<int>([&](const Sheet& s) {
            ++built;
            return s.other;
        });
        for (int i = 0; i < 3; ++i) root->send(Touch{});
        QCOMPARE(built, 1);
        QCOMPARE(other->state(), 3);
        QCOMPARE(other->state(), 3);
        QCOMPARE(built, 2);
        // Followed from here on: told of the change at once, with the current part first.
        QList<int> seen;
        auto subscription = other->statePublisher().subscribe([&](const int& o) { seen << o; });
        root->send(Touch{});
        root->send(Bump{});
        QCOMPARE(seen, (QList<int>{3, 4}));
    }

    // A view told of its part that sends runs its action after the whole current one, in order,
    // and every level below the root sees only states after whole actions.
    void sendFromAScopeCallbackIsQueued() {
        auto root = Store<Sheet, SheetAction, Env>::make({}, sheetReducer(), Env{});
        auto count =
            root->scope<std::optional<State>>([](const Sheet& s) { return s.part; })->unwrapped()->scope(&State::count);
        auto other = root->scope(&Sheet::other);
        QStringList seen;
        auto s1 = count->statePublisher().subscribe([&](const int& c) {
            seen << QStringLiteral("count %1 other %2").arg(c).arg(other->state());
            if (c == 1) count->send(Touch{});
        });
        auto s2 = other->statePublisher().subscribe(
            [&](const int& o) { seen << QStringLiteral("other %1 count %2").arg(o).arg(count->state()); });
        count->send(Bump{});
        QCOMPARE(seen, (QStringList{"count 0 other 0", "other 0 count 0", "count 1 other 0", "other 1 count 1"}));
        QCOMPARE(root->state().log, (QStringList{"bump", "touch"}));
    }

    // Subscribers may cancel themselves or others, subscribe, or end the subject itself from
    // inside a send: the rest of that send goes on, later sends see the change.
    void subjectSurvivesChangesFromItsCallbacks() {
        auto subject = std::make_unique<Subject<int>>();
        QStringList calls;
        Subscription first, second, third, added;
        first = subject->subscribe([&](const int& v) {
            calls << QStringLiteral("first %1").arg(v);
            first.cancel();
            second.cancel();
            added = subject->subscribe([&](const int& w) { calls << QStringLiteral("added %1").arg(w); });
        });
        second = subject->subscribe([&](const int& v) { calls << QStringLiteral("second %1").arg(v); });
        third = subject->subscribe([&](const int& v) {
            calls << QStringLiteral("third %1").arg(v);
            if (v == 2) subject.reset();
        });
        subject->send(1);
        QCOMPARE(calls, (QStringList{"first 1", "third 1"}));
        QCOMPARE(subject->subscriberCount(), std::size_t(2));
        calls.clear();
        subject->send(2); // the subject goes in the middle of it
        QCOMPARE(calls, (QStringList{"third 2", "added 2"}));
        QVERIFY(!subject);
        third.cancel(); // harmless once the subject is gone
    }

    void sendWhileReturnsWhenPredicateStopsHolding() {
        auto store = Store<State, Action, Env>::make({}, counter(), Env{});
        bool done = false;
        // The coroutine lambda must outlive its task: its captures live in the closure.
        auto body = [&]() -> QCoro::Task<> {
            co_await store->sendWhile(StartLoading{}, [](const State& s) { return s.loading; });
            done = true;
        };
        auto task = body();
        QVERIFY(!done);
        store->send(Noop{});
        QCoreApplication::processEvents();
        QVERIFY(!done);
        store->send(FinishLoading{});
        QTRY_VERIFY_WITH_TIMEOUT(done, Test::eventTimeoutMs);

        // A predicate that is false at once returns without waiting.
        bool immediate = false;
        auto body2 = [&]() -> QCoro::Task<> {
            co_await store->sendWhile(Noop{}, [](const State& s) { return s.loading; });
            immediate = true;
        };
        auto task2 = body2();
        QVERIFY(immediate);
    }

    void combineRunsInOrderAndAlwaysReturnsOneEffect() {
        using R = Reducer<State, Action, Env>;
        QList<QString> calls;
        R first([&](State& s, const Action&, Env&) -> std::optional<Effect<Action>> {
            calls << QStringLiteral("first");
            s.count = 10;
            return std::nullopt;
        });
        R second([&](State& s, const Action&, Env&) -> std::optional<Effect<Action>> {
            calls << QStringLiteral("second:%1").arg(s.count);
            return std::nullopt;
        });
        State state;
        Env env;
        auto effect = R::combine({first, second})(state, Noop{}, env);
        QCOMPARE(calls, (QStringList{"first", "second:10"}));
        QVERIFY(effect.has_value());
        int sent = 0;
        effect->run(Sender<Action>{[&](const Action&) { ++sent; }, {}});
        QCOMPARE(sent, 0);
    }

    void pullbackTouchesOnlyItsOwnActions() {
        auto lifted = counter().pullback<Parent, PA>(&Parent::child, CasePath<PA, Wrapped>{});
        Parent parent;
        Env env;
        QVERIFY(!lifted(parent, Other{}, env).has_value());
        QCOMPARE(parent, Parent{});

        // The child state is changed in place, the rest of the parent's left alone.
        parent.writes = 7;
        auto effect = lifted(parent, Wrapped{Increment{}}, env);
        QCOMPARE(parent.child.count, 1);
        QCOMPARE(parent.writes, 7);
        QVERIFY(effect.has_value());
        QList<PA> sent;
        effect->run(Sender<PA>{[&](const PA& a) { sent.append(a); }, {}});
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0] == PA(Wrapped{Echo{1}}));
    }

    void optionalReducerLogsAbsentState() {
        auto reducer = counter().optional();
        std::optional<State> state;
        Env env;
        const auto before = Log::shared().entries().size();
        auto effect = reducer(state, Increment{}, env);
        QVERIFY(!state.has_value());
        // The reducer only decides; its effect writes the line.
        QCOMPARE(Log::shared().entries().size(), before);
        QVERIFY(effect.has_value());
        int sent = 0;
        effect->run(Sender<Action>{[&](const Action&) { ++sent; }, {}});
        QCOMPARE(sent, 0);
        const auto entries = Log::shared().entries();
        QCOMPARE(entries.size(), before + 1);
        QCOMPARE(entries.last().line, QStringLiteral("*** Attempted to operate on nil state from optional() reducer."));
        QCOMPARE(entries.last().severity, Log::Severity::debug);

        state = State{};
        QVERIFY(reducer(state, Increment{}, env).has_value());
        QCOMPARE(state->count, 1);
    }
};

QTEST_GUILESS_MAIN(StoreTest)
#include "StoreTest.moc"
