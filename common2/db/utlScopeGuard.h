#pragma once
// Runs an action when the scope ends, whatever happens in between: controls
// enabled again, a query freed, a handler put back.
#include <utility>

template <class F> class TScopeGuard
{
public:
    explicit TScopeGuard(F f) : m_f(std::move(f)) {}
    ~TScopeGuard() { m_f(); }
    TScopeGuard(const TScopeGuard &) = delete;
    TScopeGuard &operator=(const TScopeGuard &) = delete;

private:
    F m_f;
};
