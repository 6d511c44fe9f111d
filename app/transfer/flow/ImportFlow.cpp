#include "transfer/flow/ImportFlow.h"

#include "core/state/AppContext.h"
#include "core/state/AutoLockState.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/FileDialogs.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "transfer/TransferFlow.h"
#include "transfer/flow/ImportDialogs.h"
#include "transfer/flow/ImportSources.h"

#include <QPointer>

#include <exception>

namespace tamsora {

namespace {

bool& importRunning()
{
    static bool running = false;
    return running;
}

// The importer's result; a throw counts as a whole-file error.
QCoro::Task<ImportParseResult> parseFile(ItemImporter& importer, QString path)
{
    std::exception_ptr error;
    try {
        auto parsing = importer.parse(std::move(path));
        ImportParseResult result = co_await std::move(parsing);
        co_return result;
    } catch (...) {
        error = std::current_exception();
    }
    ImportParseResult failed;
    failed.error = errorText(error);
    co_return failed;
}

}  // namespace

bool isImportRunning() { return importRunning(); }

QCoro::Task<void> importFromOtherManager(QWidget* context, ImportFlowOptions options)
{
    if (importRunning())
        co_return;
    const TransferRunning running(importRunning());
    QPointer<QWidget> page(context);
    AppContext* app = appNavigatorKey().currentContext();
    QPointer<ItemListState> items(app ? app->itemListState : nullptr);
    QPointer<AutoLockState> autoLock(app ? app->autoLockState : nullptr);

    auto asking = askImportSource(context);
    const std::optional<QString> key = co_await std::move(asking);
    const std::optional<ImportSourceEntry> source = key ? importSourceForKey(*key) : std::nullopt;
    if (!source)
        co_return;

    const std::shared_ptr<FileDialogs> dialogs = PlatformServices::fileDialogs();
    if (!dialogs) {
        logError(QStringLiteral("选择导入文件失败: 没有文件对话框服务"));
        co_return;
    }
    auto picking = dialogs->pickFileToOpen(QStringList{source->extension});
    const std::optional<QString> path = co_await std::move(picking);
    if (!path || path->isEmpty())
        co_return;

    // The vault may have been locked while the dialogs were open.
    const std::optional<VaultRecord> vault = currentVault();
    if (!vault || !items) {
        snackIfShown(page, QStringLiteral("未找到当前保险库"));
        co_return;
    }
    std::unique_ptr<ItemImporter> importer = options.makeImporter ? options.makeImporter(source->source, vault->id)
                                                                  : makeImporter(source->source, vault->id);
    if (!importer) {
        snackIfShown(page, QStringLiteral("解析导入文件失败: 不支持的导入来源"));
        co_return;
    }
    auto parsing = parseFile(*importer, *path);
    ImportParseResult parsed = co_await std::move(parsing);
    importer.reset();
    if (parsed.error) {
        snackIfShown(page, QStringLiteral("解析导入文件失败: ") + *parsed.error);
        co_return;
    }
    if (parsed.records.empty()) {
        snackIfShown(page, QStringLiteral("未解析到任何项目"));
        co_return;
    }
    if (!items)
        co_return;

    const int total = int(parsed.records.size());
    QPointer<ImportProgressDialog> progress;
    if (page) {
        progress = new ImportProgressDialog(page, total);
        progress->open();
    }
    ImportRunOptions run;
    run.batchSize = options.batchSize;
    run.api = options.api;
    run.onProgress = [progress](int done, int all) {
        if (progress)
            progress->setProgress(double(done) / double(all));
    };
    run.onActivity = [autoLock] {
        if (autoLock)
            autoLock->recordActivity();
    };
    auto importing = importRecords(*items, std::move(parsed.records), std::move(run));
    ImportCounts counts = co_await std::move(importing);
    counts.skipped = parsed.skipped;

    if (items) {
        auto refreshing = items->refreshItems(false);
        co_await std::move(refreshing);
    }
    if (progress) {
        progress->finish();
        progress->deleteLater();
    }
    if (!page)
        co_return;
    auto* result = new ImportResultDialog(page, counts);
    result->setAttribute(Qt::WA_DeleteOnClose);
    result->open();
}

}  // namespace tamsora
