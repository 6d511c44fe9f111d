// The vault export against the stand-in: the file read back equals the held items (archived
// ones too, sealed values still sealed and opening under the vault key), written owner-only
// in a folder made for it, replacing a file that was there; the password trimmed as the gate
// does; a wrong password, a cancel at each step and a field that never opened write nothing.
#include "TransferFixture.h"

#include "core/service/ItemDetailActions.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/MasterPasswordPrompt.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "transfer/export/VaultExport.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::StringLiterals;

namespace {

// Plays the user against exportVault: the flow stops at the password prompt, then at the plaintext
// warning, then asks the fake file dialogs for a path. The coroutine starts at the call, so a test
// keeps the task, answers the dialogs in that order and awaits it last; awaiting first would wait
// on a prompt nobody answers. Snack bars, recorded save requests and the target file show how far
// a run got. The last test calls the file and folder helpers directly, without a vault.
const QString kMaster = u"Export#Pass9"_s;
const QString kSecret = u"Export-Geheim-42!"_s;

class VaultExportTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before a vault is opened on a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(openNewVault(u"导出库"_s, kMaster));
        remember(kSecret);
        ASSERT_TRUE(folder.isValid());
        // Only a path is set; the directory does not exist yet, so the export has to create it
        // before offering it to the save dialog.
        dialogs->downloads = folder.filePath(u"Downloads"_s);
        target = folder.filePath(u"new/sub/export.json"_s);
    }

    qint64 createItem(const QString& name, QList<FieldRecord> fields)
    {
        // Values are stored as given, so a caller that wants a sealed field must encrypt the value
        // itself, as the first test does for the password.
        return createHeldItem(record(name, std::move(fields)));
    }

    // Types into the prompt and presses "确定" (or "取消" for none).
    void answerPrompt(const std::optional<QString>& password)
    {
        MasterPasswordPrompt* prompt = waitForDialog<MasterPasswordPrompt>();
        ASSERT_TRUE(prompt);
        // No value means the cancel button; a blank string is still typed and confirmed, which is
        // how the "only spaces" case differs from "prompt cancelled".
        if (!password) {
            prompt->cancelButton()->click();
            return;
        }
        prompt->passwordField()->setText(*password);
        prompt->confirmButton()->click();
    }
    void answerWarning(bool exportAnyway)
    {
        ConfirmDialog* warning = waitForDialog<ConfirmDialog>();
        ASSERT_TRUE(warning);
        // ConfirmDialog is a general dialog, so the title is what shows that this one is the
        // plaintext warning.
        EXPECT_EQ(warning->titleLabel()->text(), u"导出为明文文件？"_s);
        (exportAnyway ? warning->yesButton() : warning->noButton())->click();
    }

    // Each test object has its own directory, removed with the object, so no test sees a file left
    // by another.
    QTemporaryDir folder;
    QString target;
};

TEST_F(VaultExportTest, WritesTheHeldItemsOwnerOnlyAndTheyReadBack)
{
    const qint64 loginId = createItem(u"网站"_s, {field("USERNAME", u"用户名"_s, u"carol"_s, 0),
                                                  field("PASSWORD", u"密码"_s, await(key->encryptText(kSecret)), 1),
                                                  field("URL", u"网址"_s, u"https://site.example"_s, 2)});
    const qint64 archivedId = createItem(u"旧的"_s, {field("USERNAME", u"用户名"_s, u"dave"_s, 0)});
    ASSERT_TRUE(await(setItemArchived(*items, archivedId, true)));
    // A file of that name exists and is readable by all: it is replaced, and the export is not.
    QDir().mkpath(QFileInfo(target).absolutePath());
    {
        // The inner scope closes the old file before the flow replaces it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        // Writing into the existing file would keep this read permission for others and fail the
        // permission check below.
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    dialogs->saveAnswer = target;

    QCoro::Task<void> flow = exportVault(page);
    answerPrompt(u"  "_s + kMaster + u" "_s);  // trimmed, as the gate does
    answerWarning(true);
    await(std::move(flow));
    ASSERT_EQ(snacks, QStringList{u"导出成功"_s});
    ASSERT_EQ(dialogs->saveAsked.size(), 1);
    EXPECT_EQ(dialogs->saveAsked[0].title, u"保存为"_s);
    EXPECT_EQ(dialogs->saveAsked[0].defaultName, u"tamsora_vault_export.json"_s);
    EXPECT_EQ(dialogs->saveAsked[0].folder, *dialogs->downloads);
    EXPECT_TRUE(QFileInfo(*dialogs->downloads).isDir()) << "the save dialog's folder is made";
    EXPECT_EQ(dialogs->saveAsked[0].extensions, QStringList{u"json"_s});

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(file.permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(file.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(bytes, exportFileBytes(items->items()));
    // The comparison above has the export's own serialiser on both sides, so it would hold even if
    // that function leaked something. These checks look at the bytes themselves: a single line,
    // without the plain password and without the vault's salt.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains(kSecret.toUtf8()));
    EXPECT_FALSE(bytes.contains(vault.salt.toUtf8()));

    const auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 2u);
    QList<ItemRecord> back;
    for (const auto& element : json)
        back << itemFromJson(element);
    // Items are matched by id, so the test does not depend on the order in which they were
    // exported.
    for (const ItemRecord& item : back) {
        if (item.id == archivedId) {
            EXPECT_EQ(item.archived, 1);
        }
        if (item.id != loginId)
            continue;
        ASSERT_EQ(item.fields.size(), 3);
        EXPECT_EQ(item.fields[1].isEncrypted, 1);
        // Opening the value with the vault key shows that the sealed text came through the JSON
        // unchanged.
        EXPECT_EQ(await(key->decryptText(item.fields[1].fieldValue)), kSecret);
        EXPECT_EQ(item.fields[2].fieldValue, u"https://site.example"_s);
    }
}

TEST_F(VaultExportTest, WrongPasswordCancelsAndUnopenedFieldsWriteNothing)
{
    createItem(u"网站"_s, {field("USERNAME", u"用户名"_s, u"carol"_s, 0)});
    dialogs->saveAnswer = target;
    remember(u"Falsch#Pass1"_s);
    const struct {
        const char* name;
        std::optional<QString> password;
        std::optional<bool> warning;  // none: the warning is not shown
        bool unopened;
        QStringList snacks;
        // Tells how far the flow got: 0 means it ended before the save dialog, 1 that the dialog
        // was reached. The case with an unopened field passes both password and warning yet
        // expects 0, so that check comes before a path is asked for.
        int saveAsks;
    } cases[] = {
        {"prompt cancelled", std::nullopt, std::nullopt, false, {}, 0},
        {"only spaces", u"   "_s, std::nullopt, false, {}, 0},
        {"wrong password", u"Falsch#Pass1"_s, std::nullopt, false, {u"主密码错误"_s}, 0},
        {"warning cancelled", kMaster, false, false, {}, 0},
        {"a field never opened", kMaster, true, true, {u"有字段无法解密，已取消导出"_s}, 0},
        {"save dialog cancelled", kMaster, true, false, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases share one fixture, so what the previous round recorded is cleared first.
        snacks.clear();
        snackBarHost().clear();
        dialogs->saveAsked.clear();
        // Every other case has a usable path ready, so a flow that went too far would really write
        // the file and be caught by the exists check.
        dialogs->saveAnswer =
            QLatin1String(c.name) == "save dialog cancelled"_L1 ? std::nullopt : std::optional(target);
        if (c.unopened) {
            // This record is put straight into the held list and never created on the service; the
            // flag is set by hand to stand for a value that could not be decrypted.
            ItemRecord broken = record(u"打不开"_s, {field("PASSWORD", u"密码"_s, QString(), 0)});
            broken.id = 999999;
            broken.fields[0].unopened = true;
            items->addItem(broken);
        }
        QCoro::Task<void> flow = exportVault(page);
        answerPrompt(c.password);
        // Without a warning to expect, looking for one would only wait for a dialog that never
        // comes.
        if (c.warning)
            answerWarning(*c.warning);
        await(std::move(flow));
        EXPECT_EQ(snacks, c.snacks);
        EXPECT_EQ(dialogs->saveAsked.size(), c.saveAsks);
        EXPECT_TRUE(noDialogShown<ConfirmDialog>());
        EXPECT_FALSE(QFileInfo::exists(target));
        // The running mark has to be cleared on every way out, or the export of the next case
        // would be ignored as a second start.
        EXPECT_FALSE(isExportRunning());
        // Left in the list, the broken item would stop the next case before it reached its save
        // dialog.
        if (c.unopened)
            items->removeItem(999999);
    }
}

TEST_F(VaultExportTest, ASecondStartWhileOneRunsDoesNothing)
{
    QCoro::Task<void> first = exportVault(page);
    // Makes sure the first run is waiting at its prompt before the second one starts.
    ASSERT_TRUE(waitForDialog<MasterPasswordPrompt>());
    // Nobody answers anything here, so this returns only because the second start ends by itself.
    await(exportVault(page));
    EXPECT_EQ(window->findChildren<MasterPasswordPrompt*>().size(), 1);
    // Cancelling lets the first run finish while its page still exists.
    answerPrompt(std::nullopt);
    await(std::move(first));
}

TEST(VaultExportFile, FolderFallsBackAndWriteFailuresSayWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path under a plain file cannot be made.
    QFile plain(dir.filePath(u"file"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The result is the error text, and no value means success, which is why the good path below
    // is checked with EXPECT_FALSE.
    const std::optional<QString> failed = writeExportFile(dir.filePath(u"file/x.json"_s), "[]");
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->startsWith(u"无法创建文件夹"_s)) << failed->toStdString();
    EXPECT_FALSE(writeExportFile(dir.filePath(u"a/b/ok.json"_s), "[]"));
    EXPECT_EQ(exportFileBytes({}), QByteArray("[]"));

    auto dialogs = std::make_shared<FakeFileDialogs>();
    // This test has no fixture to restore the process-wide dialogs, so it keeps the previous ones
    // and registers them again at the end.
    const std::shared_ptr<FileDialogs> previous = PlatformServices::fileDialogs();
    PlatformServices::registerFileDialogs(dialogs);
    dialogs->downloads = dir.filePath(u"file/Downloads"_s);  // cannot be made
    dialogs->documents = dir.filePath(u"Documents"_s);
    EXPECT_EQ(defaultExportDirectory(), *dialogs->documents);
    dialogs->documents.reset();
    // Downloads still cannot be made and there is no documents folder now, so the current
    // directory is the last resort.
    EXPECT_EQ(defaultExportDirectory(), QDir::currentPath());
    PlatformServices::registerFileDialogs(previous);
}

}  // namespace
