#include "transfer/export/VaultExport.h"

#include "core/crypto/Wipe.h"
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "core/state/VaultListState.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/FileDialogs.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/MasterPasswordPrompt.h"
#include "transfer/TransferFlow.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <stdexcept>

namespace tamsora {

namespace {

bool& exportRunning()
{
    static bool running = false;
    return running;
}

// A failure the export raises itself, shown as the program shows its own errors.
std::runtime_error exportError(const QString& reason)
{
    return std::runtime_error((QStringLiteral("Exception: ") + reason).toStdString());
}

}  // namespace

ConfirmOptions plaintextExportWarning()
{
    ConfirmOptions options;
    options.title = QStringLiteral("导出为明文文件？");
    options.text =
        QStringLiteral("导出的 JSON 文件不会加密，包含全部网站、账号、备注等信息。\n\n"
                       "请仅保存到你信任的位置，并在使用后及时删除；不要保存到共享目录或会被自动同步到云端的目录。");
    options.noLabel = QStringLiteral("取消");
    options.yesLabel = QStringLiteral("仍要导出");
    return options;
}

namespace {

bool anyUnopened(const QList<ItemRecord>& items)
{
    for (const ItemRecord& item : items)
        if (hasUnopenedField(item.fields))
            return true;
    return false;
}

}  // namespace

bool isExportRunning() { return exportRunning(); }

QByteArray exportFileBytes(const QList<ItemRecord>& items)
{
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    all.get_ref<nlohmann::ordered_json::array_t&>().reserve(size_t(items.size()));
    for (const ItemRecord& item : items)
        all.push_back(itemToJson(item));
    const std::string text = all.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::optional<QString> ensureDirectory(const QString& folder)
{
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return std::nullopt;
    return QStringLiteral("无法创建文件夹 ") + QDir::toNativeSeparators(folder);
}

QString defaultExportDirectory()
{
    const std::shared_ptr<FileDialogs> dialogs = PlatformServices::fileDialogs();
    if (dialogs) {
        for (const std::optional<QString>& folder : {dialogs->downloadsFolder(), dialogs->documentsFolder()})
            if (folder && !folder->isEmpty() && !ensureDirectory(*folder))
                return *folder;
    }
    return QDir::currentPath();
}

std::optional<QString> writeExportFile(const QString& path, const QByteArray& bytes)
{
    if (std::optional<QString> failed = ensureDirectory(QFileInfo(path).absolutePath()))
        return failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入文件: ") + file.errorString();
    // The temporary file takes the permissions of a file it replaces; the export is the
    // owner's alone whatever was there.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return QStringLiteral("无法设置文件权限: ") + file.errorString();
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return QStringLiteral("无法写入文件: ") + file.errorString();
    }
    if (!file.commit())
        return QStringLiteral("无法写入文件: ") + file.errorString();
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> saveExportFile(QStringList extensions, QByteArray bytes)
{
    const std::shared_ptr<FileDialogs> dialogs = PlatformServices::fileDialogs();
    if (!dialogs)
        throw exportError(QStringLiteral("没有文件对话框服务"));
    const QString folder = defaultExportDirectory();
    auto picking = dialogs->pickFileToSave(QStringLiteral("保存为"), kExportFileName, folder, extensions);
    const std::optional<QString> path = co_await std::move(picking);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    QFuture<std::optional<QString>> writing = QtConcurrent::run(writeExportFile, *path, bytes);
    const std::optional<QString> failed = co_await writing;
    if (failed)
        throw exportError(*failed);
    co_return path;
}

QCoro::Task<void> exportVault(QWidget* context)
{
    if (exportRunning())
        co_return;
    const TransferRunning running(exportRunning());
    QPointer<QWidget> page(context);
    AppContext* app = appNavigatorKey().currentContext();
    QPointer<ItemListState> items(app ? app->itemListState : nullptr);
    QPointer<VaultListState> vaults(app ? app->vaultListState : nullptr);

    auto asking = askMasterPassword(context);
    std::optional<QString> typed = co_await std::move(asking);
    QString password = typed ? typed->trimmed() : QString();
    if (typed)
        wipeText(*typed);
    typed.reset();
    if (password.isEmpty())
        co_return;
    const std::optional<VaultRecord> vault = currentVault();
    if (!vault || !items || !vaults) {
        snackIfShown(page, QStringLiteral("未找到当前保险库"));
        co_return;
    }
    auto checking = vaults->verifyVaultPassword(*vault, password);
    const bool matches = co_await std::move(checking);
    wipeText(password);
    if (!matches) {
        snackIfShown(page, QStringLiteral("主密码错误"));
        co_return;
    }
    if (!page)
        co_return;

    std::exception_ptr error;
    try {
        auto warning = askConfirm(page, plaintextExportWarning());
        if (!co_await std::move(warning))
            co_return;
        // The list is read once, here; the vault must still be the one the password opened.
        if (!items || !currentVault() || currentVault()->id != vault->id) {
            snackIfShown(page, QStringLiteral("未找到当前保险库"));
            co_return;
        }
        const QList<ItemRecord> all = items->items();
        if (anyUnopened(all)) {
            snackIfShown(page, QStringLiteral("有字段无法解密，已取消导出"));
            co_return;
        }
        QFuture<QByteArray> building = QtConcurrent::run(exportFileBytes, all);
        QByteArray bytes = co_await building;
        auto saving = saveExportFile(QStringList{QStringLiteral("json")}, std::move(bytes));
        const std::optional<QString> path = co_await std::move(saving);
        if (!path)
            co_return;  // cancelled in the save dialog: nothing to say
        logInfo(QStringLiteral("导出密码库成功: ") + QString::number(all.size()) + QStringLiteral(" 个项目"));
        snackIfShown(page, QStringLiteral("导出成功"));
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    logError(QStringLiteral("导出失败: ") + errorText(error));
    snackIfShown(page, QStringLiteral("导出失败: ") + errorText(error));
}

}  // namespace tamsora
