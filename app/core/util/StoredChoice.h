#pragma once
// A setting the user picks from a fixed list, kept in the preferences as the index of the
// choice. The state that owns it reads the index once at its start, without waiting for it,
// and writes it at every choice; either failure is logged once, with the setting's own text,
// and the value in memory stays what it was.

#include "platform/PlatformResult.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace tamsora {

class PreferencesStore;

// The stored index under `key`, none when there is none or the read failed (logged as
// `readFailure` and the reason). The caller checks the range: an index out of it leaves the
// default in place and nothing is written back.
QCoro::Task<std::optional<int>> readStoredChoice(PreferencesStore& preferences, const char* key, QString readFailure);

// Stores the index under `key` and waits for the write; a failure is logged as
// `writeFailure` and the reason, and returned.
QCoro::Task<StoreStatus> writeStoredChoice(PreferencesStore& preferences, const char* key, int index,
                                           QString writeFailure);

// One such setting as its owner holds it: the value in memory (the default until the stored
// one is read) and whether the user has chosen already, so that a slow start-up read does
// not undo a choice made meanwhile.
template <class E>
class StoredChoice {
public:
    using FromIndex = std::optional<E> (*)(int index);
    using ToIndex = int (*)(E value);

    StoredChoice(const char* key, E initial, FromIndex fromIndex, ToIndex toIndex, QString readFailure,
                 QString writeFailure)
        : key_(key),
          value_(initial),
          fromIndex_(fromIndex),
          toIndex_(toIndex),
          readFailure_(std::move(readFailure)),
          writeFailure_(std::move(writeFailure))
    {}

    E value() const { return value_; }

    // The start-up read (see readStoredChoice); its result goes to adopt().
    QCoro::Task<std::optional<int>> read(PreferencesStore& preferences) const
    {
        return readStoredChoice(preferences, key_, readFailure_);
    }
    // Takes the index the start-up read found; false, and nothing changes, when it found none,
    // the index names no choice, or the user chose first.
    bool adopt(std::optional<int> stored)
    {
        if (!stored || chosen_)
            return false;
        const std::optional<E> value = fromIndex_(*stored);
        if (!value)
            return false;
        value_ = *value;
        return true;
    }

    // The user's choice, held at once; store() writes it.
    void choose(E value)
    {
        value_ = value;
        chosen_ = true;
    }
    QCoro::Task<StoreStatus> store(PreferencesStore& preferences, E value) const
    {
        return writeStoredChoice(preferences, key_, toIndex_(value), writeFailure_);
    }

private:
    const char* key_;
    E value_;
    bool chosen_ = false;
    FromIndex fromIndex_;
    ToIndex toIndex_;
    QString readFailure_;
    QString writeFailure_;
};

}  // namespace tamsora
