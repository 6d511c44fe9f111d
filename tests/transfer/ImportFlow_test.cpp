// The import flow against the stand-in: records created, an existing name updated once (its
// favourite kept, an archived item too), a second record of a name created anew, favourites
// set after a create, only sensitive values sealed (opened again under the vault key, and no
// request body carries a plain secret), the flow's messages on cancel and bad files, failing
// creates, a lock in the middle of the loop, and the item list's work once per batch.
#include "TransferFixture.h"

#include "core/service/ItemDetailActions.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/TextLabel.h"
#include "transfer/flow/ImportDialogs.h"
#include "transfer/flow/ImportFlow.h"
#include "transfer/flow/ImportRun.h"
#include "transfer/flow/ImportSources.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the import with prepared parse results instead of real files and checks what comes out:
// counts, dialogs, messages, held items and recorded requests. Most tests run the whole flow,
// which pauses at its dialogs: the test starts it, answers the source dialog, and then awaits the
// flow's task. The last two call importRecords directly to observe the loop's callbacks. A fresh
// vault is opened for each fixture test, and its key seals and opens the values that are compared.
const QString kMaster = u"Import#Pass7"_s;
const QString kOldMail = u"Alt-Mail-Pw-19!"_s;
const QString kNewMail = u"Neues-Mail-Pw-81!"_s;
const QString kSitePw = u"Site-Kennwort-55?"_s;
const QString kSitePw2 = u"Zweites-Pw-66#"_s;
const QString kTotp = u"JBSWY3DPEHPK3PXP"_s;
const QString kCard = u"4111111111111111"_s;
const QString kLastMail = u"Letztes-Mail-Pw-3$"_s;

TEST(ImportTexts, ProgressLineCountsWholePercentOfTheTotal)
{
    // The percentage is rounded, not cut off: 2/3 shows as 67%, and 0.005 is half a percent and
    // shows as 1%.
    const struct {
        double progress;
        int total;
        const char* text;
    } cases[] = {
        {0.0, 3, "进度：0% (3 项)"},   {1.0 / 3, 3, "进度：33% (3 项)"},      {2.0 / 3, 3, "进度：67% (3 项)"},
        {1.0, 3, "进度：100% (3 项)"}, {0.005, 10000, "进度：1% (10000 项)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importProgressText(c.progress, c.total), QString::fromUtf8(c.text)) << c.progress;
    // Four different numbers, so two counts swapped in the text would show.
    EXPECT_EQ(importResultText(ImportCounts{3, 2, 1, 4}), u"成功：3 条\n更新：2 条\n跳过：1 条\n失败：4 条"_s);
}

TEST(ImportTexts, SourcesKeepTheirOrderKeysAndOneExtensionEach)
{
    QStringList seen;
    for (const ImportSourceEntry& s : importSources())
        seen << s.label + u'/' + s.key + u'/' + s.extension;
    EXPECT_EQ(seen, (QStringList{u"Bitwarden/bitwarden/json"_s, u"LastPass/lastpass/csv"_s,
                                 u"1Password/1password/1pux"_s, u"KeePass/keepass/csv"_s}));
    // Keys are matched with their case: the label's spelling KeePass finds nothing.
    EXPECT_EQ(importSourceForKey(u"keepass"_s)->source, ImportSource::keePass);
    EXPECT_FALSE(importSourceForKey(u"KeePass"_s));
    // Item names must match exactly. A different case or a trailing blank makes another name, so
    // such a record would not update the existing item.
    EXPECT_TRUE(isSameItemName(u"Mail"_s, u"Mail"_s));
    EXPECT_FALSE(isSameItemName(u"Mail"_s, u"mail"_s));
    EXPECT_FALSE(isSameItemName(u"Mail"_s, u"Mail "_s));
}

TEST(ImportDialogsBehaviour, TheProgressDialogClosesOnlyWhenTheFlowFinishesIt)
{
    QWidget window;
    window.resize(600, 500);
    window.show();
    auto* progress = new ImportProgressDialog(&window, 3);
    progress->open();
    progress->reject();  // Escape, or a tap on the scrim
    EXPECT_TRUE(progress->isVisible());
    // Progress is a fraction from 0 to 1. The total in the text comes from the constructor, so it
    // stays at 3.
    progress->setProgress(2.0 / 3);
    EXPECT_EQ(progress->progressText(), u"进度：67% (3 项)"_s);
    EXPECT_DOUBLE_EQ(progress->bar()->value(), 2.0 / 3);
    progress->finish();
    EXPECT_FALSE(progress->isVisible());
}

// Adds a vault and a scripted importer to the transfer fixture. The lists at the end record what
// the flow asked of the importer, which shows how far a run got.
class ImportFlowTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so it has to be looked
        // for here before a vault is opened on a broken setup.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(openNewVault(u"导入库"_s, kMaster));
        for (const QString& s : {kOldMail, kNewMail, kSitePw, kSitePw2, kTotp, kCard, kLastMail})
            remember(s);
    }

    // Creates an item with a sealed password through the item list state; its id.
    qint64 existingItem(const QString& name, const QString& password)
    {
        // The password is sealed here by hand, since this path does not go through the import and
        // its sealing.
        return createHeldItem(record(name, {field("USERNAME", u"用户名"_s, u"old@example.com"_s, 0),
                                            field("PASSWORD", u"密码"_s, await(key->encryptText(password)), 1)}));
    }

    // The result is copied into the factory, so the caller's value may go away. The fixture itself
    // is captured by pointer, so the options must not outlive the test.
    ImportFlowOptions importerGiving(ImportParseResult result)
    {
        ImportFlowOptions options;
        options.makeImporter = [this, result](ImportSource source, qint64 vaultId) -> std::unique_ptr<ItemImporter> {
            madeFor << source;
            madeVaultIds << vaultId;
            return std::make_unique<FakeImporter>(vaultId, result, &parsedPaths);
        };
        return options;
    }

    // Starts the flow and picks the source in its dialog.
    QCoro::Task<void> startAndPick(const QString& sourceKey, ImportFlowOptions options)
    {
        QCoro::Task<void> flow = importFromOtherManager(page, std::move(options));
        ImportPlatformDialog* picker = waitForDialog<ImportPlatformDialog>();
        // An ASSERT cannot be used in a function that returns a value, hence the check followed by
        // the if.
        EXPECT_TRUE(picker);
        if (picker) {
            EXPECT_EQ(picker->windowTitle(), u"选择导入平台"_s);
            for (QPushButton* option : picker->options())
                if (option->objectName() == u"importSource_"_s + sourceKey)
                    option->click();
        }
        return flow;
    }

    QString openedValue(const FieldRecord& f) { return await(key->decryptText(f.fieldValue)); }

    // Sources and vault ids are noted when an importer is made, paths when one is asked to parse.
    // A run cancelled before parsing therefore leaves parsedPaths empty.
    QList<ImportSource> madeFor;
    QList<qint64> madeVaultIds;
    QStringList parsedPaths;
};

TEST_F(ImportFlowTest, CreatesAndUpdatesSealingOnlySensitiveValues)
{
    const qint64 mailId = existingItem(u"邮箱"_s, kOldMail);
    const qint64 oldId = existingItem(u"旧账号"_s, kOldMail);
    // One item is made a favourite and the other archived beforehand, so the test can show that an
    // update leaves both marks alone.
    ASSERT_TRUE(await(setItemFavourite(*items, mailId, true)));
    ASSERT_TRUE(await(setItemArchived(*items, oldId, true)));

    ImportParseResult parsed;
    parsed.skipped = 1;
    // Traced in order: 邮箱 exists and is updated, both 新网站 are created, 旧账号 is updated although
    // archived, and the last 邮箱 is created because its item was already updated in this run. That
    // makes 3 created and 2 updated, and the parser's own skip count of 1 is passed through.
    parsed.records = {
        record(u"邮箱"_s,
               {field("USERNAME", u"用户名"_s, u"alice@example.com"_s, 0), field("PASSWORD", u"密码"_s, kNewMail, 1)}),
        record(u"新网站"_s,
               {field("USERNAME", u"用户名"_s, u"bob"_s, 0), field("PASSWORD", u"密码"_s, kSitePw, 1),
                field("TOTP", u"一次性密码"_s, kTotp, 2), field("URL", u"网址"_s, u"https://new.example"_s, 3)},
               1, {u"工作"_s}),
        record(u"新网站"_s, {field("PASSWORD", u"密码"_s, kSitePw2, 0)}),
        record(u"旧账号"_s, {field("CARD_NUMBER", u"卡号"_s, kCard, 0)}),
        record(u"邮箱"_s, {field("PASSWORD", u"密码"_s, kLastMail, 0)}),
    };
    // Someone else's dialog open over the same window stays open: the flow closes its own only.
    auto* other = new ConfirmDialog(ConfirmOptions{u"别的对话框"_s, u"不属于导入"_s}, page);
    other->open();

    // Recording starts after the two existing items were made, so their requests are not among the
    // texts searched below.
    recordRequests();
    // The answer has to be in place before the source is picked, because the file dialog follows
    // from that click.
    dialogs->openAnswer = u"/tmp/lastpass_export.csv"_s;
    QCoro::Task<void> flow = startAndPick(u"lastpass"_s, importerGiving(parsed));
    ImportResultDialog* result = waitForDialog<ImportResultDialog>();
    ASSERT_TRUE(result);
    // The flow ends without waiting for the result dialog to be closed, so its label can still be
    // read afterwards.
    await(std::move(flow));
    EXPECT_EQ(result->countsLabel()->text(), u"成功：3 条\n更新：2 条\n跳过：1 条\n失败：0 条"_s);
    EXPECT_EQ(dialogs->openAsked, (QList<QStringList>{{u"csv"_s}}));
    EXPECT_EQ(madeFor, (QList<ImportSource>{ImportSource::lastPass}));
    EXPECT_EQ(madeVaultIds, (QList<qint64>{vault.id}));
    EXPECT_EQ(parsedPaths, (QStringList{u"/tmp/lastpass_export.csv"_s}));
    EXPECT_TRUE(noDialogShown<ImportProgressDialog>());
    EXPECT_TRUE(other->isVisible());
    EXPECT_TRUE(snacks.isEmpty()) << snacks.join(u'|').toStdString();

    // What went to the service: plain values opened again from their envelopes, secrets never.
    const QStringList sent = sentTexts();
    // This guards the search below: if the recorder could not open the envelopes, no secret would
    // be found and the loop would pass without proving anything.
    EXPECT_TRUE(sent.contains(u"alice@example.com"_s)) << "the recorder opens what was sealed for the service";
    for (const QString& secret : {kNewMail, kSitePw, kSitePw2, kTotp, kCard, kLastMail})
        for (const QString& text : sent)
            EXPECT_FALSE(text.contains(secret)) << "a request carries a plain secret";

    // The lists were refreshed from the service: two items before, three created.
    ASSERT_EQ(items->items().size(), 5);
    const std::optional<ItemRecord> mail = items->getItemById(mailId);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->isFavorite, 1) << "an update keeps the favourite";
    ASSERT_TRUE(fieldOf(*mail, "PASSWORD"));
    EXPECT_EQ(openedValue(*fieldOf(*mail, "PASSWORD")), kNewMail);
    EXPECT_EQ(fieldOf(*mail, "USERNAME")->fieldValue, u"alice@example.com"_s);
    const std::optional<ItemRecord> old = items->getItemById(oldId);
    ASSERT_TRUE(old);
    // The archived item was found by its name and updated in place: it keeps its id and stays
    // archived.
    EXPECT_EQ(old->archived, 1);
    ASSERT_TRUE(fieldOf(*old, "CARD_NUMBER"));
    EXPECT_EQ(openedValue(*fieldOf(*old, "CARD_NUMBER")), kCard);

    // A name updated once is created anew the second time; so is a name created in this run.
    std::optional<ItemRecord> secondMail;
    // The new item shares its name with the old one, so it is told apart by not having the old id.
    for (const ItemRecord& item : items->items())
        if (item.name == u"邮箱"_s && item.id != mailId)
            secondMail = item;
    ASSERT_TRUE(secondMail);
    EXPECT_EQ(openedValue(*fieldOf(*secondMail, "PASSWORD")), kLastMail);
    QList<ItemRecord> sites;
    for (const ItemRecord& item : items->items())
        if (item.name == u"新网站"_s)
            sites << item;
    ASSERT_EQ(sites.size(), 2);
    // The order of the two items in the list is not relied on. The one made from the four-field
    // record is moved to the front, and the one with just a password comes second.
    if (sites[0].fields.size() < sites[1].fields.size())
        std::swap(sites[0], sites[1]);
    const ItemRecord& site = sites[0];
    EXPECT_EQ(site.isFavorite, 1) << "the favourite call follows the create";
    EXPECT_EQ(sites[1].isFavorite, 0);
    for (const char* type : {"PASSWORD", "TOTP"}) {
        const std::optional<FieldRecord> f = fieldOf(site, type);
        ASSERT_TRUE(f) << type;
        EXPECT_EQ(f->isEncrypted, 1) << type;
    }
    EXPECT_EQ(openedValue(*fieldOf(site, "PASSWORD")), kSitePw);
    EXPECT_EQ(openedValue(*fieldOf(site, "TOTP")), kTotp);
    EXPECT_EQ(fieldOf(site, "URL")->fieldValue, u"https://new.example"_s);
    EXPECT_EQ(fieldOf(site, "URL")->isEncrypted, 0);
    ASSERT_EQ(site.tags.size(), 1);
    EXPECT_EQ(site.tags[0].name, u"工作"_s);
    EXPECT_EQ(openedValue(*fieldOf(sites[1], "PASSWORD")), kSitePw2);
}

TEST_F(ImportFlowTest, CancelsAndBadFilesEndWithTheirMessageAndNothingCreated)
{
    ImportParseResult broken;
    broken.error = u"文件不是有效的 JSON"_s;
    ImportParseResult empty;
    // Two skipped entries and no record still count as an empty file: the flow gives its message
    // and shows no result dialog.
    empty.skipped = 2;
    // The last two numbers show where each run stopped: 0 and 0 when the source dialog is closed,
    // 1 and 0 when no file is chosen, 1 and 1 when the file was parsed but gave nothing to import.
    const struct {
        const char* name;
        const char* source;  // "" closes the source dialog
        std::optional<QString> file;
        ImportParseResult parsed;
        QStringList snacks;
        int filesAsked;
        int parses;
    } cases[] = {
        {"source dialog closed", "", u"/tmp/x.csv"_s, {}, {}, 0, 0},
        {"file dialog cancelled", "keepass", std::nullopt, {}, {}, 1, 0},
        {"file that does not parse",
         "bitwarden",
         u"/tmp/x.json"_s,
         broken,
         {u"解析导入文件失败: 文件不是有效的 JSON"_s},
         1,
         1},
        {"file without records", "1password", u"/tmp/x.1pux"_s, empty, {u"未解析到任何项目"_s}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so whatever a case counts is reset first. Otherwise the
        // last case would find two parsed paths instead of one.
        dialogs->openAsked.clear();
        dialogs->openAnswer = c.file;
        parsedPaths.clear();
        snacks.clear();
        snackBarHost().clear();
        QCoro::Task<void> flow = importFromOtherManager(page, importerGiving(c.parsed));
        ImportPlatformDialog* picker = waitForDialog<ImportPlatformDialog>();
        ASSERT_TRUE(picker);
        if (*c.source == 0)
            picker->reject();
        else
            for (QPushButton* option : picker->options())
                if (option->objectName() == u"importSource_"_s + QLatin1String(c.source))
                    option->click();
        await(std::move(flow));
        EXPECT_EQ(dialogs->openAsked.size(), c.filesAsked);
        EXPECT_EQ(parsedPaths.size(), c.parses);
        if (!c.snacks.isEmpty()) {
            // The message may arrive after the flow has ended. The wait is left out where none is
            // expected, since it would just run into its time limit.
            EXPECT_TRUE(waitFor([&] { return !snacks.isEmpty(); }));
        }
        EXPECT_EQ(snacks, c.snacks);
        EXPECT_TRUE(noDialogShown<ImportProgressDialog>());
        EXPECT_TRUE(noDialogShown<ImportResultDialog>());
        // The running mark has to be cleared on the early exits too, or the next start would do
        // nothing.
        EXPECT_FALSE(isImportRunning());
    }
    EXPECT_TRUE(items->items().isEmpty());
}

TEST_F(ImportFlowTest, ASecondStartWhileOneRunsDoesNothing)
{
    QCoro::Task<void> first = importFromOtherManager(page, importerGiving({}));
    ASSERT_TRUE(waitForDialog<ImportPlatformDialog>());
    EXPECT_TRUE(isImportRunning());
    // The second call has to finish by itself, as nothing here answers a second source dialog. The
    // first flow is still waiting at its own dialog meanwhile.
    await(importFromOtherManager(page, importerGiving({})));
    EXPECT_EQ(window->findChildren<ImportPlatformDialog*>().size(), 1);
    // Closing the source dialog ends the first flow. Without this the await below would have
    // nothing to wake it.
    waitForDialog<ImportPlatformDialog>()->reject();
    await(std::move(first));
    EXPECT_FALSE(isImportRunning());
}

TEST_F(ImportFlowTest, FailingCreatesCountAsFailuresAndTheResultStillShows)
{
    TAMSORA_NEEDS_STANDIN();
    // The error answers both creates: one failing record does not stop the loop, so the count
    // reaches 2.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/add"}, {"status", 500}}));
    ImportParseResult parsed;
    parsed.records = {record(u"甲"_s, {field("PASSWORD", u"密码"_s, kSitePw, 0)}),
                      record(u"乙"_s, {field("PASSWORD", u"密码"_s, kSitePw2, 0)})};
    dialogs->openAnswer = u"/tmp/keepass.csv"_s;
    QCoro::Task<void> flow = startAndPick(u"keepass"_s, importerGiving(parsed));
    ImportResultDialog* result = waitForDialog<ImportResultDialog>();
    ASSERT_TRUE(result);
    await(std::move(flow));
    EXPECT_EQ(result->countsLabel()->text(), u"成功：0 条\n更新：0 条\n跳过：0 条\n失败：2 条"_s);
    EXPECT_TRUE(items->items().isEmpty());
}

TEST_F(ImportFlowTest, ALockInTheLoopFailsTheRestWithoutSendingThem)
{
    recordRequests();
    std::vector<ItemRecord> records{record(u"一"_s, {field("PASSWORD", u"密码"_s, kSitePw, 0)}),
                                    record(u"二"_s, {field("PASSWORD", u"密码"_s, kSitePw2, 0)}),
                                    record(u"三"_s, {field("PASSWORD", u"密码"_s, kCard, 0)})};
    // These records go straight to the loop with no importer in between, so the vault id is set
    // here.
    for (ItemRecord& r : records)
        r.vaultId = vault.id;
    ImportRunOptions options;
    QList<int> progress;
    options.onProgress = [&](int done, int total) {
        // Packs both numbers into one: 1 of 3 becomes 13, and so on. This is readable as long as
        // the total stays below ten.
        progress << done * 10 + total;
        // The vault is closed after the first record is done and before the second begins, so the
        // remaining two have no open vault. Progress is still reported for them, which gives 23
        // and 33.
        if (done == 1)
            OpenVault::clear();
    };
    const ImportCounts counts = await(importRecords(*items, records, options));
    EXPECT_EQ(counts.created, 1);
    EXPECT_EQ(counts.failed, 2);
    EXPECT_EQ(progress, (QList<int>{13, 23, 33}));
    int adds = 0;
    // Counts the create requests that were really sent. The failure count alone would not tell a
    // refused request from one that was held back.
    for (const BodyRecorder::Seen& seen : recorder->seen)
        adds += seen.path.endsWith(u"/add"_s) ? 1 : 0;
    EXPECT_EQ(adds, 1);
}

TEST_F(ImportFlowTest, TheItemListAnnouncesOncePerBatch)
{
    std::vector<ItemRecord> records;
    for (int i = 0; i < 5; ++i) {
        // The first record is a favourite and the second is archived, so the first batch also
        // contains the calls that follow a create.
        records.push_back(record(u"批量 "_s + QString::number(i), {field("USERNAME", u"用户名"_s, u"u"_s, 0)}, i == 0));
        records.back().vaultId = vault.id;
        records.back().archived = i == 1 ? 1 : 0;
    }
    QSignalSpy changed(items.get(), &ItemListState::changed);
    ImportRunOptions options;
    // Five records in batches of two: the list is refreshed after the second and fourth record and
    // once more for the one left over.
    options.batchSize = 2;
    int activity = 0;
    options.onActivity = [&] { ++activity; };
    const ImportCounts counts = await(importRecords(*items, records, options));
    EXPECT_EQ(counts.created, 5);
    // Activity is reported once per record. The extra favourite and archive calls do not add to
    // it, or the count would be above 5.
    EXPECT_EQ(activity, 5);
    EXPECT_EQ(changed.size(), 3) << "batches of 2, 2 and 1";
    EXPECT_EQ(items->items().size(), 5);
    EXPECT_EQ(held(u"批量 0"_s)->isFavorite, 1);
    EXPECT_EQ(held(u"批量 1"_s)->archived, 1) << "the archive call follows the create";
    EXPECT_EQ(held(u"批量 2"_s)->archived, 0);
}

}  // namespace
