#pragma once
// The import from another password manager, started from the vault settings: the source
// dialog, the file dialog with the source's one extension, the importer's parse (off the event
// loop), then the item loop with its progress dialog, a refresh of the lists and the result
// dialog. Messages and dialogs appear only while the page that started it is still shown;
// the import itself runs to its end either way. While one runs, another start does nothing.

#include "api/ApiClient.h"
#include "transfer/import/ItemImporter.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QWidget;

namespace tamsora {

using ImporterFactory = std::function<std::unique_ptr<ItemImporter>(ImportSource source, qint64 vaultId)>;

struct ImportFlowOptions {
    // The importers; makeImporter unless given.
    ImporterFactory makeImporter;
    // Records per batch of item-list work.
    int batchSize = 200;
    ApiClient api = ApiClient::instance();
};

QCoro::Task<void> importFromOtherManager(QWidget* context, ImportFlowOptions options = {});

// True while an import runs.
bool isImportRunning();

}  // namespace tamsora
