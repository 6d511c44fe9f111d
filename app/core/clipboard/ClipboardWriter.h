#pragma once
// Putting a text on the system clipboard, behind an interface so that tests can watch every
// write and make one fail.

#include "platform/PlatformResult.h"

#include <QString>

#include <memory>

class QMimeData;

namespace tamsora {

// `text` as clipboard data marked as a secret (x-kde-passwordManagerHint: secret), so that
// clipboard history managers leave it out of their history.
QMimeData* makeSecretMimeData(const QString& text);

class ClipboardWriter {
public:
    virtual ~ClipboardWriter() = default;
    // Replaces what the clipboard holds with `text`; returns once the clipboard has it.
    virtual StoreStatus writeText(const QString& text) = 0;
};

// The system clipboard of the running QGuiApplication; every text it writes is marked as a
// secret (makeSecretMimeData). A write fails when there is no such
// application (before start-up or after it has ended) or when the clipboard does not hold
// the text afterwards (another program kept it locked). Failure texts never hold the text.
std::unique_ptr<ClipboardWriter> makeSystemClipboardWriter();

}  // namespace tamsora
