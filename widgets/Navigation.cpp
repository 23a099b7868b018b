/*
 * Holds the one pointer through which the windows reach the navigator; asking while it is null
 * ends the program.
 */
#include "widgets/Navigation.h"

#include <QtGlobal>

namespace vlq {

namespace {

Navigation *g_navigation = nullptr;

} // namespace

Navigation &navigation()
{
    if (!g_navigation) qFatal("a window asked for another before the navigator was set");
    return *g_navigation;
}

void setNavigation(Navigation *navigation)
{
    g_navigation = navigation;
}

} // namespace vlq
