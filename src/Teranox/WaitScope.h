#pragma once
// One lifetime rule for everything of this library that waits.
//
// A wait runs the event loop, and so does raising an event: any handler run
// meanwhile may call the object again or destroy it. An object that waits
// owns a Lifetime; each of its calls that may run foreign code (a wait, an
// event) runs inside Lifetime::guard, which gives it a WaitScope:
//
//  - scope.runForeign(f) runs the wait or the event; calls of the object made
//    meanwhile begin chains of their own. When the object is gone afterwards,
//    ObjectGone unwinds its calls on the stack down to the outermost one,
//    which returns the "gone" result of its guard and touches nothing.
//  - scope.onExit(f) registers what the call takes back when it ends (a mark
//    that it waits on a channel, say); it is skipped when the object is gone.
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Thrown when the object that waited is gone; never leaves the outermost
// guard. It may carry the result the call had when the object went.
struct ObjectGone
{
    std::optional<short> result;
};

class WaitScope;

class Lifetime
{
public:
    Lifetime() = default;
    ~Lifetime() { end(); }
    Lifetime(const Lifetime &) = delete;
    Lifetime &operator=(const Lifetime &) = delete;

    // The owner's destructor calls this first: from now on the object counts as gone.
    void end() { m_state->alive = false; }
    bool alive() const { return m_state->alive; }

    // Runs body(scope) as one call of the object. An ObjectGone thrown inside
    // ends here when this call is the outermost of its chain, with goneResult.
    template <typename R, typename Body>
    R guard(R goneResult, Body &&body) const;
    template <typename Body>
    void guard(Body &&body) const;

private:
    friend class WaitScope;
    struct State
    {
        bool alive = true;
        int depth = 0; // calls of the object under way in the current chain
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class WaitScope
{
public:
    explicit WaitScope(const Lifetime &life) : m_state(life.m_state), m_outermost(++m_state->depth == 1) {}
    ~WaitScope()
    {
        --m_state->depth;
        if (!m_state->alive)
            return; // what the marks point to went with the object
        for (auto it = m_onExit.rbegin(); it != m_onExit.rend(); ++it)
            (*it)();
    }
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;

    bool gone() const { return !m_state->alive; }
    bool outermost() const { return m_outermost; }
    void check() const
    {
        if (gone())
            throw ObjectGone{};
    }

    template <typename F>
    decltype(auto) runForeign(F &&f)
    {
        struct NewChain
        {
            Lifetime::State &state;
            const int saved;
            ~NewChain() { state.depth = saved; }
        } chain{*m_state, std::exchange(m_state->depth, 0)};
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            check();
        } else {
            decltype(auto) result = f();
            check();
            return result;
        }
    }

    template <typename F>
    void onExit(F &&f)
    {
        m_onExit.emplace_back(std::forward<F>(f));
    }

private:
    std::shared_ptr<Lifetime::State> m_state;
    const bool m_outermost;
    std::vector<std::function<void()>> m_onExit;
};

template <typename R, typename Body>
R Lifetime::guard(R goneResult, Body &&body) const
{
    WaitScope scope(*this);
    try {
        return body(scope);
    } catch (const ObjectGone &gone) {
        if (!scope.outermost())
            throw;
        return gone.result ? static_cast<R>(*gone.result) : goneResult;
    }
}

template <typename Body>
void Lifetime::guard(Body &&body) const
{
    WaitScope scope(*this);
    try {
        body(scope);
    } catch (const ObjectGone &) {
        if (!scope.outermost())
            throw;
    }
}
