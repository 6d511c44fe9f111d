#pragma once
// How the account screens move between each other and store a completed sign-in. None of
// them shows a back control: "/vault" becomes the only screen, any other account route takes
// the place of the screen that opens it.

#include "core/service/AccountCalls.h"

#include <QString>

#include <functional>

namespace tamsora {

// Opens a route as the account screens do; a failure is logged.
void openAccountRoute(const QString& route);

// How a screen opens a route: the given opener, or openAccountRoute when there is none.
using RouteOpener = std::function<void(const QString& route)>;
void openRouteWith(const RouteOpener& opener, const QString& route);

// Stores a session in the UserState of the application's context (a failure without one).
SessionStore currentSessionStore();

}  // namespace tamsora
