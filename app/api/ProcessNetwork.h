#pragma once
// HTTP clients (QNetworkAccessManager) that end with the application object. Each client runs a
// worker thread of its own once it sends; a worker still running while the application object
// is destroyed can deliver an event into it and crash the process as it exits. The clients made
// here are deleted when the application object starts to go away, before anything of it is
// torn down; holders keep a QPointer, which is then null.

#include <QNetworkAccessManager>

namespace tamsora {

// A new client, owned by its caller until the application object goes away (then deleted).
// Event loop thread only.
QNetworkAccessManager* newProcessNetwork();

// Deletes every client made here that is still alive; the application object's destructor
// runs it first thing.
void endProcessNetworks();

}  // namespace tamsora
