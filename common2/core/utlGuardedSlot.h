#pragma once
// The one guard for event handlers that reach a dataset (a button, a menu
// item, a queued call): a post that fails on a duplicate key, a statement the
// database refuses or a lost file must not run on into Qt's event loop, which
// would end the program with every window's pending edits. The guard hands
// the exception to the framework's exception routine (HandleFrameworkException,
// which logs it and shows or drops it by the exception policy) and the window
// stays as it was; a silent abort (EAbort) ends the action without a word.
//
//   connect(b_new, &QPushButton::clicked, this, GuardedSlot(kUnit, [this] { NewUser(); }));
//
// State the handler changes for its run is restored by a scope guard
// (qScopeGuard), not by the guard here.
#include <QString>

#include <functional>
#include <utility>

// Runs the handler; an exception that escapes it goes to the framework's
// exception routine with `context` as the context text, and is never raised
// again (not even when the policy says to re-raise: there is no caller).
void RunGuarded(const QString &context, const std::function<void()> &handler);

// The handler wrapped for connect(): a slot without arguments that runs it
// guarded.
template <class F> auto GuardedSlot(const QString &context, F handler)
{
    return [context, handler = std::move(handler)]() { RunGuarded(context, handler); };
}
