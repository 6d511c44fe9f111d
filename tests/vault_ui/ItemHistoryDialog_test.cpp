// The item history dialog: the texts of an entry (action, field, time), its colours, values
// masked until each line is revealed on its own, and the dialog against the stand-in service
// (the list of a changed item with both passwords opened on request, an item without changes,
// a missing item state with its retry, closing while it loads), and its look in both themes.
#include "../core/VaultCoreFixture.h"

#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"
#include "shell/design/AppTheme.h"
#include "shell/design/Badges.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/history/ItemHistoryDialog.h"

#include "ScopedTimeZone.h"
#include "ThemePictures.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::StringLiterals;

namespace {

// Builds one log entry through the generated builder. The setters run on every call, so a test
// that leaves out the values passes null strings and does not skip the setter. `sealed` only sets
// the encrypted mark; the values go in as given.
PasswordItemLogOut logEntry(const QString& action, const QString& type, const QString& oldName, const QString& newName,
                            qint64 createdAt = 1'700'000'000, QString oldValue = {}, QString newValue = {},
                            bool sealed = false)
{
    return PasswordItemLogOut::fromUpdates([&](PasswordItemLogOutBuilder& b) {
        b.setAction(action)
            .setOptFieldType(type)
            .setOptFieldOldName(oldName)
            .setOptFieldNewName(newName)
            .setCreatedAt(createdAt)
            .setOptFieldOldValue(oldValue)
            .setOptFieldNewValue(newValue)
            .setIsEncrypted(sealed);
    });
}

TEST(ItemHistoryTexts, TimeTextTakesSecondsUpToTenToTheTwelfthAndMillisecondsAbove)
{
    // The texts are local time, so the zone is pinned to keep them the same on every machine.
    // POSIX zone strings count westward, so "CST-8" lies eight hours ahead of UTC: 1'700'000'000
    // is 22:13 UTC on 14 November and reads 06:13 on the 15th.
    ScopedTimeZone zone("CST-8");
    // The first two rows are the same moment, once in seconds and once in milliseconds.
    // 1'000'000'000'001 is just past the limit, so it counts as milliseconds and lands in 2001.
    // Zero and negative times give a dash, while 1 is already a valid time.
    const struct {
        qint64 createdAt;
        const char* text;
    } cases[] = {
        {1'700'000'000, "2023-11-15 06:13"},
        {1'700'000'000'000, "2023-11-15 06:13"},
        {1'000'000'000'001, "2001-09-09 09:46"},
        {1, "1970-01-01 08:00"},
        {0, "—"},
        {-1'700'000'000, "—"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(historyTimeText(c.createdAt), QString::fromUtf8(c.text)) << c.createdAt;
    // 10^12 itself is still seconds: some 31,700 years on.
    EXPECT_TRUE(historyTimeText(1'000'000'000'000).startsWith(u"33658-"_s))
        << historyTimeText(1'000'000'000'000).toStdString();
}

TEST(ItemHistoryTexts, ActionAndFieldLabelsComeFromTheirOwnTables)
{
    // Codes match in either case ("delete", "card_pin"), and an unknown code is shown as it is.
    // The new name wins over the old one, which steps in only when the new one is empty. Without
    // any name the separator goes too, and without type and name the text is "项目".
    const struct {
        const char* action;
        const char* type;
        const char* oldName;
        const char* newName;
        const char* actionText;
        const char* fieldText;
    } cases[] = {
        {"UPDATE", "PASSWORD", "密码", "登录密码", "修改", "密码 · 登录密码"},
        {"delete", "card_pin", "PIN", "", "删除", "PIN 码 · PIN"},
        // The field catalogue's NOTES is not NOTE: shown as the code itself.
        {"CREATE", "NOTES", "", "备忘", "创建", "NOTES · 备忘"},
        {"UNARCHIVE", "", "", "", "取消归档", "项目"},
        {"RENAME", "EXPIRATION_DATE", "", "", "RENAME", "EXPIRATION_DATE"},
    };
    for (const auto& c : cases) {
        const PasswordItemLogOut e = logEntry(QString::fromUtf8(c.action), QString::fromUtf8(c.type),
                                              QString::fromUtf8(c.oldName), QString::fromUtf8(c.newName));
        EXPECT_EQ(historyActionText(e.action()), QString::fromUtf8(c.actionText)) << c.action;
        EXPECT_EQ(historyFieldText(e), QString::fromUtf8(c.fieldText)) << c.type;
    }
    // The result is a pointer to a palette member, not a colour, so these checks hold whichever
    // theme is current.
    EXPECT_EQ(historyEntryColor(u"DELETE"_s), &AppPalette::error);
    EXPECT_EQ(historyEntryColor(u"create"_s), &AppPalette::success);
    EXPECT_EQ(historyEntryColor(u"ARCHIVE"_s), &AppPalette::primary);
}

TEST(ItemHistoryPieces, SensitiveLinesAreMaskedAndRevealedEachOnItsOwn)
{
    // The values are plain text although the entry is marked encrypted: the widgets show what they
    // are given, and the mark alone brings the mask and the lock.
    const PasswordItemLogOut sealed =
        logEntry(u"UPDATE"_s, u"PASSWORD"_s, u"密码"_s, u"密码"_s, 1'700'000'000, u"old-pw"_s, u"new-pw"_s, true);
    ItemHistoryEntry entry(sealed);
    EXPECT_EQ(entry.badge()->label(), u"修改"_s);
    EXPECT_EQ(entry.badge()->contentColor(), paletteOf().primary);
    EXPECT_EQ(entry.badge()->backgroundColor(), withOpacity(paletteOf().primary, 0.12));
    EXPECT_EQ(entry.fieldLabel()->text(), u"密码 · 密码"_s);
    ASSERT_NE(entry.change(), nullptr);
    // A fatal check, like the one before it, because the lines below go through change() and would
    // crash on a null pointer.
    ASSERT_NE(entry.change()->lockIcon(), nullptr);
    HistoryValueLine* oldLine = entry.change()->oldLine();
    HistoryValueLine* newLine = entry.change()->newLine();
    ASSERT_NE(oldLine->labelView(), nullptr);
    EXPECT_EQ(oldLine->labelView()->text(), u"旧值"_s);
    EXPECT_EQ(newLine->labelView(), nullptr);
    // The mask has eight dots while "old-pw" has six characters, so it does not give away the
    // length of the value.
    for (HistoryValueLine* line : {oldLine, newLine}) {
        EXPECT_EQ(line->valueView()->text(), u"••••••••"_s);
        ASSERT_NE(line->revealButton(), nullptr);
        EXPECT_EQ(line->revealButton()->toolTip(), u"显示明文"_s);
    }
    EXPECT_EQ(oldLine->valueView()->resolvedColor(), paletteOf().textTertiary);
    EXPECT_EQ(newLine->valueView()->resolvedColor(), paletteOf().textPrimary);

    // The clicks are interleaved on purpose: old shown, new shown, old hidden again. A state
    // shared by both lines would pass a single click but fail either the check in between or the
    // last one.
    oldLine->revealButton()->click();
    EXPECT_EQ(oldLine->valueView()->text(), u"old-pw"_s);
    EXPECT_EQ(oldLine->revealButton()->toolTip(), u"隐藏明文"_s);
    EXPECT_EQ(newLine->valueView()->text(), u"••••••••"_s) << "each line is revealed on its own";
    newLine->revealButton()->click();
    oldLine->revealButton()->click();
    EXPECT_EQ(oldLine->valueView()->text(), u"••••••••"_s);
    EXPECT_EQ(newLine->valueView()->text(), u"new-pw"_s);

    // A sensitive empty value: the dots, and nothing to reveal. A plain empty one: "（空）".
    HistoryValueLine sensitiveEmpty(std::nullopt, QString(), &AppPalette::textPrimary, true);
    // Masking follows the sensitive flag and not the content, so an empty sensitive value looks
    // the same as a filled one; only the reveal button is left out.
    EXPECT_EQ(sensitiveEmpty.valueView()->text(), u"••••••••"_s);
    EXPECT_EQ(sensitiveEmpty.revealButton(), nullptr);
    HistoryValueLine plainEmpty(std::nullopt, QString(), &AppPalette::textPrimary, false);
    EXPECT_EQ(plainEmpty.valueView()->text(), u"（空）"_s);
    EXPECT_EQ(plainEmpty.revealButton(), nullptr);

    // A plain change is shown as it is, without a lock; a deletion in the error colour.
    ItemHistoryEntry plain(logEntry(u"DELETE"_s, u"URL"_s, u"网址"_s, QString(), 5, u"https://a.example"_s, QString()));
    // The empty new value of a deletion does not suppress the change block; its new line falls
    // back to the text for empty values.
    ASSERT_NE(plain.change(), nullptr);
    EXPECT_EQ(plain.change()->lockIcon(), nullptr);
    EXPECT_EQ(plain.change()->oldLine()->valueView()->text(), u"https://a.example"_s);
    EXPECT_EQ(plain.change()->newLine()->valueView()->text(), u"（空）"_s);
    EXPECT_EQ(plain.badge()->contentColor(), paletteOf().error);
}

// ---- the dialog against the service

const QString kMaster = QStringLiteral("Dialog#Pass5");
// Named constants because the same texts are encrypted into the fields, registered with remember()
// and compared after the reveal.
const QString kOldPassword = QStringLiteral("Alt-Kennwort-31!");
const QString kNewPassword = QStringLiteral("Neu-Kennwort-47?");

// Runs the dialog inside a plain host window against an unlocked vault. Tests create an item,
// change it if they need log entries, and open the dialog; whether attachItems() is called before
// that decides between a loaded history and the error state.
class ItemHistoryDialogTest : public UnlockedVaultTest {
protected:
    void SetUp() override
    {
        UnlockedVaultTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the vault is used.
        if (HasFatalFailure())
            return;
        window = std::make_unique<QWidget>();
        // The height matters: the card height is later checked as a share of these 900 pixels.
        window->resize(1000, 900);
        window->show();
        // The item list state joins the context only when a test says so.
        ASSERT_NO_FATAL_FAILURE(openNewVault(QStringLiteral("记录"), kMaster, false));
        remember(kOldPassword);
        remember(kNewPassword);
    }

    void TearDown() override
    {
        // The window goes first and takes any dialog still open with it. The short wait lets
        // pending events run while the item list state still exists; only then are that state and
        // the base fixture taken down.
        window.reset();
        QTest::qWait(20);
        items.reset();
        UnlockedVaultTest::TearDown();
    }

    // Passes a plain pointer; the fixture's `items` remains the owner.
    void attachItems() { app->context.setItemListState(items.get()); }

    // With `sealed` set, the value is encrypted under the open vault's key and marked with 1;
    // otherwise it is stored as given and marked with 0. This needs the vault opened in SetUp.
    FieldRecord field(const char* type, const QString& name, QString value, bool sealed, qint64 order)
    {
        FieldRecord f;
        f.vaultId = vault.id;
        f.fieldName = name;
        f.fieldType = QString::fromLatin1(type);
        f.fieldValue = sealed ? await(key->encryptText(value)) : std::move(value);
        f.isEncrypted = sealed ? 1 : 0;
        f.sortOrder = order;
        return f;
    }

    qint64 createItem(const QString& name)
    {
        ItemRecord item;
        item.vaultId = vault.id;
        item.name = name;
        item.itemType = QStringLiteral("LOGIN");
        // change() addresses these fields by index, so the user name has to stay at 0 and the
        // password at 1.
        item.fields = {field("USERNAME", u"用户名"_s, u"alice@example.com"_s, false, 0),
                       field("PASSWORD", u"密码"_s, kOldPassword, true, 1)};
        const std::optional<qint64> id = await(items->createItem(item, item.fields, {}));
        // Fatal checks work only in functions returning void, so a failure here is recorded and
        // reported as id 0, which the callers catch with ASSERT_GT(id, 0).
        EXPECT_TRUE(id);
        return id.value_or(0);
    }

    // The password and the user name changed, a note field added.
    void change(qint64 id)
    {
        // Works on a copy of the held record; nothing changes in the state or on the service until
        // updateItem() is called. The three edits later show up as three log entries: two updates
        // and one creation.
        ItemRecord changed = *items->getItemById(id);
        changed.fields[0].fieldValue = u"bob@example.com"_s;
        changed.fields[1].fieldValue = await(key->encryptText(kNewPassword));
        changed.fields << field("NOTES", u"备忘"_s, u"第二把钥匙在抽屉里"_s, false, 2);
        ASSERT_TRUE(await(items->updateItem(id, changed, changed.fields, changed.tags)));
    }

    // Finds the dialog by type among the window's children, so an earlier one must be gone before
    // the next is opened, or the search could return the old one.
    ItemHistoryDialog* openDialog(qint64 id, const QString& name)
    {
        showItemHistoryDialog(window.get(), id, name);
        ItemHistoryDialog* dialog = window->findChild<ItemHistoryDialog*>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // A picture of the window when TAMSORA_ITEM_SHOTS names a folder.
    void saveShot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("TAMSORA_ITEM_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Gives the window time to lay out and paint before it is grabbed.
        QTest::qWait(30);
        EXPECT_TRUE(window->grab().save(folder + u'/' + name));
    }

    bool waitUntilLoaded(ItemHistoryDialog* dialog)
    {
        // The list, the empty state and the error all end the loading, so callers still have to
        // check body() afterwards.
        return waitFor([&] { return !dialog->isLoading(); });
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(ItemHistoryDialogTest, AChangedItemListsItsChangesWithBothPasswordsOpenedOnRequest)
{
    // Has to come before the dialog opens; without the state in the context it ends in the error
    // body.
    attachItems();
    const qint64 id = createItem(u"工作邮箱"_s);
    ASSERT_GT(id, 0);
    change(id);

    ItemHistoryDialog* dialog = openDialog(id, u"工作邮箱"_s);
    ASSERT_NE(dialog, nullptr);
    // Nothing is awaited between opening and this check, so the dialog is still loading and its
    // count stands at 0.
    EXPECT_EQ(dialog->body(), ItemHistoryDialog::Body::loading);
    EXPECT_EQ(dialog->subtitleLabel()->text(), u"工作邮箱 · 共 0 条记录"_s);
    ASSERT_TRUE(waitUntilLoaded(dialog));
    ASSERT_EQ(dialog->body(), ItemHistoryDialog::Body::list);
    EXPECT_EQ(dialog->subtitleLabel()->text(), u"工作邮箱 · 共 3 条记录"_s);

    // At most 630 wide, 70 % of the window high.
    QTest::qWait(20);
    // A window 1000 wide leaves room for the full maximum, hence an exact comparison here and only
    // an upper bound in the layout test.
    EXPECT_EQ(dialog->card()->width(), ItemHistoryDialog::kMaxWidth);
    EXPECT_EQ(dialog->card()->height(), int(900 * ItemHistoryDialog::kHeightShare));

    const QList<ItemHistoryEntry*> views = dialog->entryViews();
    ASSERT_EQ(views.size(), 3);
    ItemHistoryEntry* password = nullptr;
    QStringList fields;
    for (ItemHistoryEntry* view : views) {
        fields << view->badge()->label() + u' ' + view->fieldLabel()->text();
        if (view->fieldLabel()->text().startsWith(u"密码"_s))
            password = view;
    }
    // Sorted so that the test does not depend on the order of the log entries. The expected list
    // must be in code point order too: 修 before 创, and 密 before 用.
    fields.sort();
    EXPECT_EQ(fields, (QStringList{u"修改 密码 · 密码"_s, u"修改 用户名 · 用户名"_s, u"创建 NOTES · 备忘"_s}));
    ASSERT_NE(password, nullptr);
    ASSERT_NE(password->change(), nullptr);
    HistoryValueLine* oldLine = password->change()->oldLine();
    HistoryValueLine* newLine = password->change()->newLine();
    EXPECT_TRUE(oldLine->isMasked());
    EXPECT_TRUE(newLine->isMasked());
    oldLine->revealButton()->click();
    newLine->revealButton()->click();
    // The fields were stored encrypted, so a match with the plain text shows that the dialog
    // decrypted both values with the vault key.
    EXPECT_EQ(oldLine->valueView()->text(), kOldPassword);
    EXPECT_EQ(newLine->valueView()->text(), kNewPassword);

    // The close button ends the dialog and it goes.
    QPointer<ItemHistoryDialog> alive(dialog);
    dialog->closeButton()->click();
    // The pointer clears itself once the dialog is destroyed, which may take a turn of the event
    // loop, so the test waits for it.
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
}

TEST_F(ItemHistoryDialogTest, AnItemWithoutChangesShowsTheEmptyState)
{
    attachItems();
    const qint64 id = createItem(u"新项目"_s);
    ASSERT_GT(id, 0);
    // With an empty name the subtitle drops the separator as well and starts with the count.
    // Creating an item leaves no log entry, so the count is 0.
    ItemHistoryDialog* dialog = openDialog(id, QString());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntilLoaded(dialog));
    EXPECT_EQ(dialog->body(), ItemHistoryDialog::Body::empty);
    EXPECT_EQ(dialog->subtitleLabel()->text(), u"共 0 条记录"_s);
    saveShot(u"history-empty.png"_s);
}

TEST_F(ItemHistoryDialogTest, WithoutTheItemStateItShowsTheErrorAndRetriesOnceItIsThere)
{
    // The item exists; only the shared state that reads its log is not in the context yet.
    const qint64 id = createItem(u"后来有了"_s);
    ASSERT_GT(id, 0);
    change(id);
    ItemHistoryDialog* dialog = openDialog(id, u"后来有了"_s);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntilLoaded(dialog));
    ASSERT_EQ(dialog->body(), ItemHistoryDialog::Body::error);
    EXPECT_EQ(dialog->errorMessageLabel()->text(), u"无法获取应用上下文"_s);
    EXPECT_EQ(dialog->retryButton()->text(), u"重试"_s);
    EXPECT_TRUE(dialog->retryButton()->isVisible());
    saveShot(u"history-error.png"_s);

    // The same dialog stays open: retry has to look up the state in the context again and not
    // reuse the earlier failure.
    attachItems();
    dialog->retryButton()->click();
    // Waits for the list itself, because isLoading() was already false in the error state and
    // would say nothing about the retry.
    ASSERT_TRUE(waitFor([&] { return dialog->body() == ItemHistoryDialog::Body::list; }));
    EXPECT_FALSE(dialog->errorText());
}

TEST_F(ItemHistoryDialogTest, AResultArrivingAfterTheDialogClosedIsDropped)
{
    TAMSORA_NEEDS_STANDIN();
    attachItems();
    const qint64 id = createItem(u"慢"_s);
    ASSERT_GT(id, 0);
    change(id);
    // Holds back just the next history call. It is set up after change() and before the dialog
    // opens, so the held call is the dialog's own.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/{x}/logs"}, {"hold", true}, {"times", 1}}));
    ItemHistoryDialog* dialog = openDialog(id, u"慢"_s);
    ASSERT_NE(dialog, nullptr);
    // Makes sure the request is under way before the dialog closes; otherwise there might be no
    // late reply to test.
    ASSERT_TRUE(standin()->waitForHeldCalls(1)) << "the dialog asked for no history";
    QPointer<ItemHistoryDialog> alive(dialog);
    dialog->reject();
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
    // The reply comes only now and lands on nothing.
    ASSERT_TRUE(standin()->releaseHeldCalls());
    // Waits for the logged 200 response of the history call. Without this the test could end
    // before the reply arrives and pass without having tested anything.
    ASSERT_TRUE(waitFor([&] {
        for (const QString& line : log.lines())
            if (line.contains(u"响应: 200 "_s) && line.endsWith(u"/logs"_s))
                return true;
        return false;
    })) << "the late reply was not seen";
    // One more round of events, so that work queued by the reply runs while the test is still
    // watching.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->findChild<ItemHistoryDialog*>(), nullptr);
}

// The dialog with entries at two window widths in both themes; TAMSORA_ITEM_SHOTS names a folder
// for the pictures. Whatever the folder, the card stays inside the window and the entries inside
// the card's width.
TEST_F(ItemHistoryDialogTest, LaysOutAtTwoWidthsInBothThemes)
{
    const QString folder = themedPicturesFolder("TAMSORA_ITEM_SHOTS");
    attachItems();
    const qint64 id = createItem(u"工作邮箱"_s);
    ASSERT_GT(id, 0);
    change(id);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const int width : {700, 1500}) {
            SCOPED_TRACE(width);
            // Resized before the dialog opens, so each pass lays out a new dialog at its final
            // window size.
            window->resize(width, 900);
            ItemHistoryDialog* dialog = openDialog(id, u"工作邮箱"_s);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(waitUntilLoaded(dialog));
            ASSERT_EQ(dialog->body(), ItemHistoryDialog::Body::list);
            // One sealed line revealed, to show both looks.
            for (ItemHistoryEntry* view : dialog->entryViews())
                if (view->change() && view->change()->newLine()->revealButton())
                    view->change()->newLine()->revealButton()->click();
            QTest::qWait(50);

            QWidget* card = dialog->card();
            EXPECT_LE(card->width(), ItemHistoryDialog::kMaxWidth);
            // The card's corner is mapped into window coordinates first, since its own position is
            // relative to its parent.
            EXPECT_TRUE(window->rect().contains(QRect(card->mapTo(window.get(), QPoint()), card->size())));
            // The viewport is the visible part of the list, without frame or scroll bar, so a
            // wider entry would be cut off.
            const int listWidth = dialog->listArea()->viewport()->width();
            for (ItemHistoryEntry* view : dialog->entryViews()) {
                EXPECT_LE(view->width(), listWidth);
                EXPECT_GE(view->timeLabel()->width(), view->timeLabel()->sizeHint().width());
                // The visible lines joined together must give back the whole text, which fails if
                // the label shortens it; the time label must likewise get at least its preferred
                // width.
                EXPECT_EQ(view->fieldLabel()->visibleLines().join(QString()), view->fieldLabel()->text());
            }

            const QPixmap shot = window->grab();
            ASSERT_FALSE(shot.isNull());
            if (!folder.isEmpty()) {
                const QString theme = themeName(brightness);
                EXPECT_TRUE(shot.save(folder + u"/history-%1-%2.png"_s.arg(theme).arg(width)));
            }
            // Each pass waits until its dialog is destroyed, because the next openDialog()
            // searches the same window by type.
            QPointer<ItemHistoryDialog> alive(dialog);
            dialog->reject();
            ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
        }
    }
    // The theme is shared by the whole run, so the light one is put back for the tests that
    // follow.
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

}  // namespace
