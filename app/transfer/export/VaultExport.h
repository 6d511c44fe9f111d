#pragma once
// The export of the open vault to a JSON file the user chooses, started from the vault
// settings. The master password is asked again and tested against the vault's check value
// (trimmed, as the gate does), a warning that the file is not encrypted must be confirmed,
// and the file is written in one go (a complete file or none) readable by its owner only.
//
// The file: one compact UTF-8 JSON array of every held item, archived ones too, in the list's
// order and in the items' JSON form; values of sealed fields stay sealed under the vault key
// and the vault's salt is not in it. A field that never opened stops the export before
// anything is written (it would otherwise be written as ""). While one export runs, another
// start does nothing.

#include "core/items/ItemRecord.h"
#include "shell/design/ConfirmDialog.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tamsora {

inline const QString kExportFileName = QStringLiteral("tamsora_vault_export.json");

QCoro::Task<void> exportVault(QWidget* context);

// The question before the file is written: "仍要导出" or "取消".
ConfirmOptions plaintextExportWarning();

// True while an export runs.
bool isExportRunning();

// The file's bytes for the items.
QByteArray exportFileBytes(const QList<ItemRecord>& items);

// Creates the folder and its missing parents; the reason when it cannot, else none.
std::optional<QString> ensureDirectory(const QString& folder);
// The folder the save dialog opens in: the user's Downloads folder, else Documents (each made
// when missing), else the current working folder.
QString defaultExportDirectory();
// Writes the bytes to the path in one go (a complete file or none), owner-only (0600),
// replacing a file of that name, after making its folder; the reason when it fails.
std::optional<QString> writeExportFile(const QString& path, const QByteArray& bytes);

// The save dialog ("保存为", the default name, the default folder, the extensions), then the
// write off the event loop. The path written; none when the user cancelled. Raises with the
// reason when the file could not be written.
QCoro::Task<std::optional<QString>> saveExportFile(QStringList extensions, QByteArray bytes);

}  // namespace tamsora
