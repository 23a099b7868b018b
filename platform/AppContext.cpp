/*
 * Keeps the one context of the process, which an install or a scope replaces whole.
 */
#include "platform/AppContext.h"

#include <utility>

namespace vlq {

namespace {
AppContext &current()
{
    // Built at the first call, so even code running during static initialisation finds it
    // constructed.
    static AppContext context;
    return context;
}
} // namespace

const AppContext &appContext()
{
    return current();
}

void installAppContext(AppContext context)
{
    current() = std::move(context);
}

void changeMaxFlashRate(double rate)
{
    current().maxFlashRate = rate;
}

ScopedAppContext::ScopedAppContext(AppContext context)
    : m_previous(std::exchange(current(), std::move(context)))
{}

ScopedAppContext::~ScopedAppContext()
{
    current() = std::move(m_previous);
}

} // namespace vlq
