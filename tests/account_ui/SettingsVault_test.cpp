// The vault settings against the stand-in service: the sync row and its last-sync text, and
// the deletion of the open vault with its checks in order, after which nothing of that vault
// is left for the gate or the next vault opened.
#include "account_ui/settings/SettingsParts.h"
#include "account_ui/settings/VaultSettingsPage.h"
#include "core/state/ItemCaches.h"
#include "shell/design/Settings.h"
#include "shell/design/SnackBar.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include "../core/VaultCoreFixture.h"
#include "ItemSamples.h"
#include "ScopedTimeZone.h"

#include <QFile>
#include <QPushButton>

using namespace tamsora;
using namespace tamsora::test;

namespace {

const QString kMasterPassword = QStringLiteral("Vault#Pass2024");

TEST(VaultSettingsText, LastSyncTimeShowsTheDateOnlyFromADayAway)
{
    const ScopedTimeZone zone("Asia/Shanghai");
    const QDateTime now(QDate(2026, 3, 9), QTime(8, 5, 7));
    const std::pair<qint64, const char*> cases[] = {
        {0, "08:05:07"},
        {-23 * 3600, "09:05:07"},  // 23 hours ago: the time of day with seconds
        {-24 * 3600, "2026-03-08 08:05"},  // 24 hours ago: the date
        {-(24 * 3600 - 1), "08:05:08"},
        {25 * 3600, "2026-03-10 09:05"},  // a day ahead
    };
    for (const auto& [offset, text] : cases)
        EXPECT_EQ(formatLastSyncTime(now.addSecs(offset), now), QString::fromUtf8(text)) << offset;
}

class SettingsVaultTest : public UnlockedVaultTest {
protected:
    void SetUp() override
    {
        UnlockedVaultTest::SetUp();
        if (HasFatalFailure())
            return;
        snackConnection_ = QObject::connect(&snackBarHost(), &SnackBarHost::shown,
                                            [this](const QString& message) { snacks << message; });
        window.resize(900, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        QObject::disconnect(snackConnection_);
        snackBarHost().clear();
        UnlockedVaultTest::TearDown();
    }

    VaultSettingsPage* openPage()
    {
        VaultSettingsOptions options;
        options.showBiometrics = false;
        auto* page = new VaultSettingsPage(&app->context, options, &window);
        page->resize(window.size());
        page->show();
        return page;
    }
    bool waitForSnack(const QString& message)
    {
        return QTest::qWaitFor([&] { return snacks.contains(message); }, 20000);
    }
    qint64 createItem(const QString& name)
    {
        return createOnService(*items, sampleLogin(vault.id, name,
                                                   {sampleField(QStringLiteral("USERNAME"), QStringLiteral("username"),
                                                                name, 0, 0, vault.id)}));
    }
    DeleteVaultDialog* waitForDeleteDialog()
    {
        DeleteVaultDialog* found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (DeleteVaultDialog* dialog : window.findChildren<DeleteVaultDialog*>())
                if (dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
    static void fill(DeleteVaultDialog* dialog, const QString& name, const QString& password)
    {
        dialog->nameField()->setText(name);
        dialog->passwordField()->setText(password);
    }

    QWidget window;
    QStringList snacks;

private:
    QMetaObject::Connection snackConnection_;
};

TEST_F(SettingsVaultTest, SyncSaysWhenItIsDoneAndWhyItFailed)
{
    ASSERT_NO_FATAL_FAILURE(openNewVault(QStringLiteral("Sync vault"), kMasterPassword));
    VaultSettingsPage* page = openPage();
    EXPECT_EQ(page->syncRow()->subtitleLabel()->text(), QStringLiteral("尚未同步"));

    page->syncRow()->click();
    EXPECT_TRUE(page->isSyncing());
    EXPECT_FALSE(page->syncRow()->isRowEnabled());
    ASSERT_TRUE(waitForSnack(QStringLiteral("同步完成"))) << snacks.join(u'|').toStdString();
    EXPECT_FALSE(page->isSyncing());
    const QString synced = page->syncRow()->subtitleLabel()->text();
    EXPECT_TRUE(synced.startsWith(QStringLiteral("上次同步："))) << synced.toStdString();

    TAMSORA_NEEDS_STANDIN();
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/list"}, {"status", 500}}));
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/tags/list"}, {"status", 500}}));
    snackBarHost().clear();
    page->syncRow()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(snacks.begin(), snacks.end(),
                               [](const QString& s) { return s.startsWith(QStringLiteral("同步失败: ")); });
        },
        20000))
        << snacks.join(u'|').toStdString();
    for (const QString& s : snacks)
        EXPECT_FALSE(s.contains(QStringLiteral("Exception"))) << s.toStdString();
    EXPECT_EQ(snacks.count(QStringLiteral("同步完成")), 1);
    EXPECT_EQ(page->syncRow()->subtitleLabel()->text(), synced);
}

TEST_F(SettingsVaultTest, DeletingChecksNameThenPasswordAndLeavesNothingOfTheVault)
{
    ASSERT_NO_FATAL_FAILURE(openNewVault(QStringLiteral("Doomed"), kMasterPassword));
    const qint64 doomedItem = createItem(QStringLiteral("doomed-login"));
    ASSERT_GT(doomedItem, 0);
    // A second vault of the account, for afterwards.
    const QString otherPassword = QStringLiteral("Other#Pass2024");
    const VaultRecord other = createVault(QStringLiteral("Kept"), otherPassword);
    ASSERT_GT(other.id, 0);
    await(items->saveDataCache());
    await(items->saveTagsCache());
    const auto cacheFileThere = [&](ItemCacheKind kind) { return QFile::exists(itemCacheFile(vault.id, kind)); };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return cacheFileThere(ItemCacheKind::data) && cacheFileThere(ItemCacheKind::tags); }));

    VaultSettingsPage* page = openPage();
    // Cancelling leaves the page and the vault as they were.
    page->confirmDeleteVault();
    QPointer<DeleteVaultDialog> cancelled = waitForDeleteDialog();
    ASSERT_NE(cancelled, nullptr);
    cancelled->cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cancelled || !cancelled->isVisible(); }));
    EXPECT_TRUE(app->navigator->clearedTo.isEmpty());
    EXPECT_TRUE(currentVault().has_value());

    page->confirmDeleteVault();
    DeleteVaultDialog* dialog = waitForDeleteDialog();
    ASSERT_NE(dialog, nullptr);
    struct Case {
        QString name;
        QString password;
        QString error;
    };
    const Case refused[] = {
        {QStringLiteral("Doomed"), QString(), QStringLiteral("请填写保险库名称和主密码")},
        {QStringLiteral("   "), kMasterPassword, QStringLiteral("请填写保险库名称和主密码")},
        {QStringLiteral("doomed"), kMasterPassword, QStringLiteral("保险库名称不正确")},
    };
    for (const Case& c : refused) {
        fill(dialog, c.name, c.password);
        dialog->deleteButton()->click();
        EXPECT_FALSE(dialog->isBusy());
        EXPECT_EQ(dialog->errorText(), c.error) << c.name.toStdString();
    }
    // The name with spaces around it passes; a wrong password is found with the dialog busy.
    remember(QStringLiteral("Wrong#Pass2024"));
    fill(dialog, QStringLiteral("  Doomed "), QStringLiteral("Wrong#Pass2024"));
    dialog->deleteButton()->click();
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isBusy(); }, 20000));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("主密码错误"));
    EXPECT_TRUE(currentVault().has_value());

    // The master password with white space around it, as at the gate.
    fill(dialog, QStringLiteral("Doomed"), QStringLiteral(" ") + kMasterPassword + QStringLiteral(" "));
    dialog->deleteButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->navigator->clearedTo.contains(kVaultRoute); }, 30000))
        << dialog->errorText().toStdString();
    EXPECT_FALSE(currentVault().has_value());

    // Nothing of it stays: the list, its cache, its item caches, its stored session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cacheFileThere(ItemCacheKind::data); }));
    EXPECT_FALSE(cacheFileThere(ItemCacheKind::tags));
    EXPECT_FALSE(platform->secureStore->entry(dataCacheKey(vault.id)).has_value());
    for (const VaultRecord& v : app->vaultList->vaults())
        EXPECT_NE(v.id, vault.id);
    EXPECT_FALSE(platform->secureStore->entry(tagsCacheKey(vault.id)).has_value());
    EXPECT_FALSE(platform->secureStore->entry(vaultSessionKey(vault.id)).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::optional<QString> cache = platform->secureStore->entry(QString::fromLatin1(kVaultListCacheKey));
        return cache && !cache->contains(QStringLiteral("\"Doomed\""));
    }));
    // The next start of the gate is not offered it either.
    delete page;
    restart();
    await(app->vaultList->loadVaults());
    ASSERT_EQ(app->vaultList->vaults().size(), 1);
    EXPECT_EQ(app->vaultList->vaults().first().id, other.id);

    // The other vault opens without any of the deleted one's items.
    app->context.setItemListState(items.get());
    ASSERT_TRUE(unlockVault(other, otherPassword));
    EXPECT_EQ(await(items->refreshItems()), QString());
    for (const ItemRecord& item : items->items())
        EXPECT_NE(item.name, QStringLiteral("doomed-login"));
}

}  // namespace
