#pragma once
// A setting the user picks from a fixed list, kept in the preferences as the index of the
// choice. The state that owns it reads the index once at its start, without waiting for it,
// and writes it at every choice; either failure is logged once, with the setting's own text,
// and the value in memory stays what it was.

#include "platform/PlatformResult.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tamsora {

class PreferencesStore;

// The stored index under `key`, none when there is none or the read failed (logged as
// `readFailure` and the reason). The caller checks the range: an index out of it leaves the
// default in place and nothing is written back.
QCoro::Task<std::optional<int>> readStoredChoice(PreferencesStore& preferences, const char* key,
                                                  QString readFailure);

// Stores the index under `key` and waits for the write; a failure is logged as
// `writeFailure` and the reason, and returned.
QCoro::Task<StoreStatus> writeStoredChoice(PreferencesStore& preferences, const char* key, int index,
                                           QString writeFailure);

}  // namespace tamsora
