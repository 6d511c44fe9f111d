#pragma once
// The managers an import can read, in the order the source dialog offers them.

#include "transfer/import/ItemImporter.h"

#include <QList>
#include <QString>

#include <optional>

namespace tamsora {

struct ImportSourceEntry {
    QString label;  // the option's text
    QString key;  // the source key the dialog gives
    QString extension;  // the one extension the file dialog allows, without the dot
    ImportSource source;
};

const QList<ImportSourceEntry>& importSources();
// The entry of a source key, none for any other text.
std::optional<ImportSourceEntry> importSourceForKey(const QString& key);

}  // namespace tamsora
