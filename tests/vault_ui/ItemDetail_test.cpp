// The item detail page: favourite, archive and delete against the stand-in service (with
// their questions, toasts, read-backs and failures), the header for types inside and outside
// the catalogue, an id the list does not hold, the local time texts, and pictures of the
// page inside the workspace.
#include "../core/VaultCoreFixture.h"

#include "core/crypto/VaultKeyService.h"
#include "core/service/ItemDetailActions.h"
#include "core/service/ServiceCalls.h"
#include "core/state/ItemListState.h"
#include "fakes/FakeSecureStore.h"
#include "shell/design/AppTheme.h"
#include "shell/design/Badges.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "vault_ui/detail/ItemDetailPage.h"
#include "vault_ui/fields/FieldValueView.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include "ContextNavigator.h"
#include "ItemSamples.h"
#include "ScopedTimeZone.h"
#include "ThemePictures.h"
#include "ToastRecording.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

using namespace tamsora;
using namespace tamsora::test;

namespace {

using Action = ItemDetailPage::MenuAction;

const QString kMaster = QStringLiteral("Detail#Pass8");
// Mixes ASCII with Chinese characters, so the round trip through sealing and opening also covers
// text that takes several bytes a character.
const QString kSecret = QStringLiteral("Pw-详情-9137!");

// Collects the toasts shown while it lives, with the overlay made quick.
class ToastLog {
public:
    // The recorder is handed the member list itself, so recording has to end before that list
    // goes. The destructor's body does this, as it runs ahead of the destruction of members.
    ToastLog() { recordToasts(shown); }
    ~ToastLog() { stopRecordingToasts(); }
    bool waitFor(const QString& message)
    {
        // Looks through everything recorded so far, so a message shown earlier satisfies the wait
        // at once. A test that expects the same text twice has to clear the list between. Whole
        // texts are compared, not parts of them.
        return QTest::qWaitFor([&] { return shown.contains(message); }, 10000);
    }
    QStringList shown;
};

// The question on screen now, or null.
ConfirmDialog* shownQuestion()
{
    // Searches the whole application, so no caller needs to know which widget the dialog belongs
    // to. Visibility is checked because an answered dialog may still exist for a while after it
    // has been hidden.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<ConfirmDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The result of the wait is dropped and the search done once more, so a timeout shows up as null.
// Callers assert on that before they touch the dialog.
ConfirmDialog* waitForQuestion()
{
    (void)QTest::qWaitFor([] { return shownQuestion() != nullptr; });
    return shownQuestion();
}

// Keeps the order of the chips, so comparing the result with a list also checks their order in the
// header.
QStringList chipLabels(const QList<StatusChip*>& chips)
{
    QStringList labels;
    for (const StatusChip* chip : chips)
        labels << chip->label();
    return labels;
}

// The result refers into the list passed in. A caller that passes a temporary list must copy the
// entry in the same statement, as "const auto" does in the tests below.
const ItemDetailPage::MenuEntry& entryFor(const QList<ItemDetailPage::MenuEntry>& entries, Action action)
{
    for (const auto& entry : entries)
        if (entry.action == action)
            return entry;
    // ADD_FAILURE marks the test as failed but carries on, so something must still be returned.
    // The entry is static because a reference to a local one would dangle.
    static const ItemDetailPage::MenuEntry none{Action::edit, {}, 0, {}, {}};
    ADD_FAILURE() << "no menu entry";
    return none;
}

// Runs the page inside a real workspace on an unlocked vault, with toasts recorded from before
// SetUp. A test creates its item on the service, opens its detail, chooses a menu action, and then
// compares four places: toast, page, held list and service.
class ItemDetailTest : public UnlockedVaultTest {
protected:
    void SetUp() override
    {
        UnlockedVaultTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be asked for
        // here before the vault is used.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(openNewVault(QStringLiteral("详情"), kMaster));
        remember(kSecret);
    }

    void TearDown() override
    {
        // The workspace was built on a pointer to app->context, so it goes before the base class
        // takes its own set-up down. The item list is released after that.
        workspace.reset();
        toasts.reset();
        UnlockedVaultTest::TearDown();
        items.reset();
    }

    // A login item with a user name, a sealed password, an address, a note and two tags.
    qint64 createLogin(const QString& name)
    {
        // Only the password is sealed, with the key of the current vault; the user name and the
        // address go into the record as they stand. The password is the second of the three
        // fields, which is why a test below finds it at fieldViews()[1].
        const QString sealed = await(currentVaultKey()->encryptText(kSecret));
        ItemRecord item =
            sampleLogin(vault.id, name,
                        {sampleField(QStringLiteral("USERNAME"), QStringLiteral("用户名"),
                                     QStringLiteral("alice@example.com"), 0, 0, vault.id),
                         sampleField(QStringLiteral("PASSWORD"), QStringLiteral("密码"), sealed, 1, 1, vault.id),
                         sampleField(QStringLiteral("URL"), QStringLiteral("网址"),
                                     QStringLiteral("https://intranet.example.com/login"), 0, 2, vault.id)},
                        {sampleTag(QStringLiteral("工作")), sampleTag(QStringLiteral("内网"))});
        item.remark = QStringLiteral("公司内网的登录账号，每季度更换一次密码。");
        return createOnService(*items, item);
    }

    // The workspace at the width given with the item's detail open, once it has loaded.
    ItemDetailPage* openDetail(qint64 id, int width = 1500)
    {
        // Assigning the new workspace directly would build it while the old one still existed, so
        // the old one is dropped first. A page pointer from an earlier call is invalid from here
        // on.
        workspace.reset();
        workspace = std::make_unique<VaultWorkspace>(&app->context);
        workspace->resize(width, 900);
        workspace->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        workspace->openDetailPanel(id);
        ItemDetailPage* page = nullptr;
        // The page is looked up afresh at each try, since it may appear only after the panel has
        // opened. The checks here are EXPECTs because an ASSERT cannot be used in a function that
        // returns a value; callers therefore test the result for null.
        EXPECT_TRUE(waitFor([&] {
            page = workspace->findChild<ItemDetailPage*>();
            return page && !page->isLoading();
        }));
        return page;
    }

    // The service's own record of the item, read past the held list.
    std::optional<PasswordItemOut> serviceCopy(qint64 id)
    {
        // Makes a new request at each call, so it shows the service's state at that moment. An
        // empty result is how the delete test sees that the item is gone.
        const std::optional<OpenedItem> opened = await(requestItemDetail(id));
        if (!opened)
            return std::nullopt;
        return opened->item;
    }

    // Goes through the whole log of the test, not just the lines since the last action. A check
    // that nothing was sent must therefore come before the first real request to that path.
    bool sentTo(const QString& pathEnd) const
    {
        for (const QString& line : log.lines())
            if (line.contains(QStringLiteral("请求: ")) && line.endsWith(pathEnd))
                return true;
        return false;
    }

    std::unique_ptr<VaultWorkspace> workspace;
    std::unique_ptr<ToastLog> toasts = std::make_unique<ToastLog>();
};

// Follows a favourite from a click in the menu to the service and back to the page, then undoes it
// through chooseMenuAction, the entry point the other tests use.
TEST_F(ItemDetailTest, FavouriteRoundTripReadsTheItemBackAndRebuildsTheMenu)
{
    const qint64 id = createLogin(QStringLiteral("公司内网"));
    ItemDetailPage* page = openDetail(id);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nameLabel()->text(), QStringLiteral("公司内网"));
    EXPECT_EQ(chipLabels(page->headerChips()), QStringList{QStringLiteral("登陆信息")});
    EXPECT_EQ(page->fieldViews().size(), 3);

    // The menu is built from the item when it opens; its favourite entry starts the call.
    QMenu* menu = page->openMenu();
    ASSERT_NE(menu, nullptr);
    QList<TextLabel*> labels = menu->findChildren<TextLabel*>();
    QStringList texts;
    for (TextLabel* label : labels)
        texts << label->text();
    // The order matters to the lines that follow: label 4 is the delete entry, drawn in the error
    // colour, and row 1 is the favourite entry that gets the click.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("编辑"), QStringLiteral("添加收藏"), QStringLiteral("变更日志"),
                                  QStringLiteral("归档"), QStringLiteral("删除")}));
    EXPECT_EQ(labels[4]->resolvedColor(), paletteOf().error);
    QList<QWidget*> rows = menu->findChildren<QWidget*>(QStringLiteral("menuEntry"));
    ASSERT_EQ(rows.size(), 5);
    // The popup need not be on screen when openMenu returns, and a click has to land on a visible
    // row.
    ASSERT_TRUE(waitFor([&] { return rows[1]->isVisible(); }));
    QTest::mouseClick(rows[1], Qt::LeftButton);

    ASSERT_TRUE(toasts->waitFor(QStringLiteral("收藏成功"))) << toasts->shown.join(u'|').toStdString();
    // The toast alone does not show that the page has taken over the new item, so the page's own
    // copy is waited for separately before its chips are read.
    ASSERT_TRUE(waitFor([&] { return page->item() && page->item()->isFavorite == 1; }));
    EXPECT_EQ(chipLabels(page->headerChips()), (QStringList{QStringLiteral("登陆信息"), QStringLiteral("已收藏")}));
    EXPECT_EQ(page->headerChips()[1]->contentColor(), paletteOf().warning);
    const auto favourite = entryFor(ItemDetailPage::menuEntriesFor(page->item()), Action::favorite);
    EXPECT_EQ(favourite.label, QStringLiteral("取消收藏"));
    EXPECT_EQ(favourite.icon, char32_t(0xE5F9));
    // The request carried the new state: the service holds it, and so does the list.
    ASSERT_TRUE(serviceCopy(id));
    EXPECT_TRUE(serviceCopy(id)->favorite());
    EXPECT_FALSE(serviceCopy(id)->archive());
    EXPECT_EQ(items->getItemById(id)->isFavorite, 1);

    // The page shows its own copy: a change made elsewhere waits for its next load.
    ItemRecord renamed = *items->getItemById(id);
    renamed.name = QStringLiteral("别处改的名字");
    items->replaceItem(renamed);
    EXPECT_EQ(page->nameLabel()->text(), QStringLiteral("公司内网"));

    // And back again.
    page->chooseMenuAction(Action::favorite);
    // The earlier "收藏成功" is still in the log but cannot satisfy this wait, because the list is
    // searched for an entry equal to the whole text.
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("取消收藏成功")));
    ASSERT_TRUE(waitFor([&] { return page->item() && page->item()->isFavorite == 0; }));
    EXPECT_EQ(chipLabels(page->headerChips()), QStringList{QStringLiteral("登陆信息")});
    EXPECT_FALSE(serviceCopy(id)->favorite());

    // Edit hands the item to the workspace's edit panel.
    page->chooseMenuAction(Action::edit);
    // Read without waiting: the route and the item id must be set by the time chooseMenuAction
    // returns.
    EXPECT_EQ(workspace->state().panelRoute, PanelRoute::edit);
    EXPECT_EQ(workspace->state().editItemId, id);
}

TEST_F(ItemDetailTest, ArchiveAsksFirstAndADismissedQuestionSendsNothing)
{
    const qint64 id = createLogin(QStringLiteral("旧系统"));
    ItemDetailPage* page = openDetail(id);
    ASSERT_NE(page, nullptr);

    page->chooseMenuAction(Action::archive);
    ConfirmDialog* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->titleLabel()->text(), QStringLiteral("确认归档"));
    EXPECT_EQ(question->textLabel()->text(), QStringLiteral("归档后该项目将不再显示在列表中，是否继续？"));
    EXPECT_EQ(question->noButton()->text(), QStringLiteral("取消"));
    EXPECT_EQ(question->yesButton()->text(), QStringLiteral("归档"));
    question->reject();  // a tap outside or Escape
    // That nothing is sent cannot be waited for as an event, so a wrongly sent request gets 200 ms
    // to reach the log before the log is read.
    QTest::qWait(200);
    EXPECT_FALSE(sentTo(QStringLiteral("/archive")));
    EXPECT_TRUE(toasts->shown.isEmpty());
    EXPECT_EQ(page->item()->archived, 0);

    // The "no" button answers the same.
    page->chooseMenuAction(Action::archive);
    // Finds the new dialog and not the rejected one, because hidden dialogs are passed over.
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    question->noButton()->click();
    QTest::qWait(200);
    EXPECT_FALSE(sentTo(QStringLiteral("/archive")));

    page->chooseMenuAction(Action::archive);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    question->yesButton()->click();
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("归档成功")));
    // The next question is worded from the item's current state, so the page must hold the
    // archived copy before archive is chosen again.
    ASSERT_TRUE(waitFor([&] { return page->item() && page->item()->archived == 1; }));
    EXPECT_TRUE(serviceCopy(id)->archive());
    // Archiving must leave the favourite flag alone; the two are separate states on the service.
    EXPECT_FALSE(serviceCopy(id)->favorite());
    EXPECT_EQ(chipLabels(page->headerChips()), (QStringList{QStringLiteral("登陆信息"), QStringLiteral("已归档")}));
    const auto archive = entryFor(ItemDetailPage::menuEntriesFor(page->item()), Action::archive);
    EXPECT_EQ(archive.label, QStringLiteral("取消归档"));
    EXPECT_EQ(archive.icon, char32_t(0xE68B));

    // An archived item asks the other question.
    page->chooseMenuAction(Action::archive);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->titleLabel()->text(), QStringLiteral("确认取消归档"));
    EXPECT_EQ(question->textLabel()->text(), QStringLiteral("取消归档后该项目将重新显示在列表中，是否继续？"));
    EXPECT_EQ(question->yesButton()->text(), QStringLiteral("取消归档"));
    question->yesButton()->click();
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("取消归档成功")));
    ASSERT_TRUE(waitFor([&] { return page->item() && page->item()->archived == 0; }));
    EXPECT_FALSE(serviceCopy(id)->archive());
}

TEST_F(ItemDetailTest, DeleteClosesThePanelAndRemovesTheItem)
{
    const qint64 id = createLogin(QStringLiteral("要删除的"));
    // A second item shows that the delete takes away the chosen one and not its neighbour.
    const qint64 kept = createLogin(QStringLiteral("留下的"));
    // Closing the panel destroys the page, so it is held by a QPointer, which turns null then
    // instead of dangling.
    QPointer<ItemDetailPage> page = openDetail(id);
    ASSERT_TRUE(page);

    page->chooseMenuAction(Action::deleteItem);
    ConfirmDialog* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->titleLabel()->text(), QStringLiteral("确认删除"));
    EXPECT_EQ(question->textLabel()->text(), QStringLiteral("删除后无法恢复，是否继续？"));
    EXPECT_EQ(question->yesButton()->text(), QStringLiteral("删除"));
    // A red text button, not a filled one: its label in the error colour on no fill.
    const QString yesCss = question->yesButton()->styleSheet();
    EXPECT_TRUE(yesCss.startsWith(QStringLiteral("QAbstractButton { background: rgba(0, 0, 0, 0); color: ")
                                  + cssColor(paletteOf().error)))
        << yesCss.toStdString();
    question->reject();
    QTest::qWait(200);
    EXPECT_FALSE(sentTo(QStringLiteral("/delete")));
    EXPECT_TRUE(page);

    page->chooseMenuAction(Action::deleteItem);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    question->yesButton()->click();
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("删除成功")));
    // The panel state is read without a further wait, so it must already be cleared when the
    // success toast has been seen. The widget itself may live a little longer, which is why its
    // end is waited for.
    EXPECT_FALSE(workspace->state().panelRoute);
    EXPECT_FALSE(workspace->state().detailItemId);
    ASSERT_TRUE(waitFor([&] { return page.isNull(); }));
    EXPECT_FALSE(items->getItemById(id));
    EXPECT_TRUE(items->getItemById(kept));
    EXPECT_FALSE(serviceCopy(id));
}

// Each action's refusal by the service (code not 0) and its failed call (status 500) shows the
// action's error toast and changes nothing: not the list, not the page, not the service.
TEST_F(ItemDetailTest, FailuresShowTheirToastAndLeaveTheItemAsItWas)
{
    TAMSORA_NEEDS_STANDIN();
    const qint64 id = createLogin(QStringLiteral("不变的"));
    QPointer<ItemDetailPage> page = openDetail(id);
    ASSERT_TRUE(page);

    struct Case {
        Action action;
        const char* path;
        const char* toast;
        const char* callFailedLog;
    };
    const Case cases[] = {
        {Action::favorite, "/api/v1/password_items/{x}/favorite", "收藏失败", "设置密码项目收藏状态失败: "},
        {Action::archive, "/api/v1/password_items/{x}/archive", "归档操作失败", "归档/取消归档密码项目失败: "},
        {Action::deleteItem, "/api/v1/password_items/{x}/delete", "删除操作失败", "删除密码项目失败: "},
    };
    // The six rounds share one item. That works because no round may change it: each starts from a
    // page that is open and an item that is neither favourite nor archived.
    for (const Case& c : cases) {
        // The refusal has to run before the failed call. The log is searched from its beginning,
        // so the line written by a failed call would still be there in a later refusal round,
        // which expects not to find it.
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(std::string(c.path) + (refused ? " refused" : " failed"));
            // Both rounds of an action expect the same toast. Without this the second wait would
            // be met by the first round's entry, and the check for exactly one toast would see
            // two.
            toasts->shown.clear();
            // The rule hits one call and is then used up, so the read of the service's copy at the
            // end of the round and the next round are not affected.
            nlohmann::ordered_json rule = {{"path", c.path}, {"times", 1}};
            if (refused)
                rule["code"] = 1;
            else
                rule["status"] = 500;
            ASSERT_TRUE(standin()->fail(rule));
            const int errorsBefore = log.count(LogLevel::Error);
            page->chooseMenuAction(c.action);
            // A favourite is sent at once; archive and delete wait for an answer to their
            // question.
            if (c.action != Action::favorite) {
                ConfirmDialog* question = waitForQuestion();
                ASSERT_NE(question, nullptr);
                question->yesButton()->click();
            }
            ASSERT_TRUE(toasts->waitFor(QString::fromUtf8(c.toast))) << toasts->shown.join(u'|').toStdString();
            EXPECT_EQ(toasts->shown, QStringList{QString::fromUtf8(c.toast)});
            EXPECT_EQ(log.contains(QString::fromUtf8(c.callFailedLog)), !refused);
            // A refusal is a regular answer from the service, so it must not add an error to the
            // log, whereas a failed call writes its own line.
            if (refused) {
                EXPECT_EQ(log.count(LogLevel::Error), errorsBefore);
            }
            // Also holds for delete: the panel closes on success only, so after a failure the page
            // must still be open on the same item.
            ASSERT_TRUE(page);
            EXPECT_EQ(workspace->state().detailItemId, id);
            EXPECT_EQ(chipLabels(page->headerChips()), QStringList{QStringLiteral("登陆信息")});
            ASSERT_TRUE(items->getItemById(id));
            EXPECT_EQ(items->getItemById(id)->isFavorite, 0);
            EXPECT_EQ(items->getItemById(id)->archived, 0);
            const auto onService = serviceCopy(id);
            ASSERT_TRUE(onService);
            EXPECT_FALSE(onService->favorite());
            EXPECT_FALSE(onService->archive());
        }
    }
}

TEST_F(ItemDetailTest, AReadBackThatFindsNothingStillSucceedsAndRefreshesSilently)
{
    TAMSORA_NEEDS_STANDIN();
    const qint64 id = createLogin(QStringLiteral("读不回"));
    ItemDetailPage* page = openDetail(id);
    ASSERT_NE(page, nullptr);
    // The favourite call itself goes through; it is the read of the item after it that fails,
    // once. The rule is placed after the page has loaded, so that opening the page cannot use it
    // up.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/{x}/detail"}, {"status", 500}, {"times", 1}}));
    page->chooseMenuAction(Action::favorite);
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("收藏成功"))) << toasts->shown.join(u'|').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("收藏后读不回项目，改为静默刷新: ")));
    // The silent refresh brought the new state into the list, and the page read it from there.
    EXPECT_EQ(items->getItemById(id)->isFavorite, 1);
    EXPECT_EQ(page->item()->isFavorite, 1);
    // The refresh must leave no loading state behind in the list.
    EXPECT_FALSE(items->isLoading());
}

TEST_F(ItemDetailTest, APageClosedWhileItsCallWaitsIsLeftAloneButTheListStillFollows)
{
    TAMSORA_NEEDS_STANDIN();
    const qint64 id = createLogin(QStringLiteral("慢回复"));
    QPointer<ItemDetailPage> page = openDetail(id);
    ASSERT_TRUE(page);
    // The reply is held back for 300 ms, which leaves time to close the panel while the call is
    // still under way.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/{x}/favorite"}, {"delay_ms", 300}, {"times", 1}}));
    page->chooseMenuAction(Action::favorite);
    workspace->closePanel();
    ASSERT_TRUE(waitFor([&] { return page.isNull(); }));
    // The change reached the service, so the list must take it over even though the page that
    // asked for it no longer exists.
    ASSERT_TRUE(waitFor([&] { return items->getItemById(id) && items->getItemById(id)->isFavorite == 1; }));
    // Gives a late toast time to appear after the list has changed, so that the empty log means
    // something.
    QTest::qWait(50);
    EXPECT_TRUE(toasts->shown.isEmpty()) << toasts->shown.join(u'|').toStdString();
}

// A favourite or an archive updates the page in place: the revealed password stays revealed
// in the same row without being opened again, and the page stays where it was scrolled to.
TEST_F(ItemDetailTest, AFavouriteAndAnArchiveKeepTheRevealedValueAndTheScrollPosition)
{
    const qint64 id = createLogin(QStringLiteral("公司内网"));
    ItemDetailPage* page = openDetail(id, 1500);
    ASSERT_NE(page, nullptr);
    workspace->resize(1500, 420);  // short enough for the page to scroll
    ASSERT_EQ(page->fieldViews().size(), 3);
    FieldValueView* password = page->fieldViews()[1];
    // The password is opened asynchronously; it has to be there before it is revealed, or the
    // opening count taken below could still rise for that reason.
    ASSERT_TRUE(waitFor([&] { return password->displayValue() == kSecret; }));
    password->toggleHidden();
    ASSERT_FALSE(password->isValueHidden());
    const int openings = password->openingCount();
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    // A scroll bar limits its value to its maximum, so 40 can be set only once the page is laid
    // out with more than 40 to scroll.
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 40; }));
    bar->setValue(40);

    // Compares the row and the scroll area by pointer: a page rebuilt with the same content would
    // look alike but fail here. An unchanged opening count shows that the password was not
    // decrypted a second time.
    const auto keepsItsPlace = [&] {
        ASSERT_EQ(page->fieldViews().size(), 3);
        EXPECT_EQ(page->fieldViews()[1], password);
        EXPECT_FALSE(password->isValueHidden());
        EXPECT_EQ(password->openingCount(), openings);
        EXPECT_EQ(password->displayValue(), kSecret);
        EXPECT_EQ(page->findChild<QScrollArea*>(), scroll);
        EXPECT_EQ(bar->value(), 40);
    };
    page->chooseMenuAction(Action::favorite);
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("收藏成功")));
    ASSERT_TRUE(waitFor([&] { return page->item() && page->item()->isFavorite == 1; }));
    EXPECT_EQ(chipLabels(page->headerChips()), (QStringList{QStringLiteral("登陆信息"), QStringLiteral("已收藏")}));
    keepsItsPlace();

    page->chooseMenuAction(Action::archive);
    ConfirmDialog* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    question->yesButton()->click();
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("归档成功")));
    ASSERT_TRUE(waitFor([&] { return page->item() && page->item()->archived == 1; }));
    EXPECT_EQ(chipLabels(page->headerChips()),
              (QStringList{QStringLiteral("登陆信息"), QStringLiteral("已收藏"), QStringLiteral("已归档")}));
    // Checked again after the second change, when the header has gained two chips since the
    // position was set.
    keepsItsPlace();
}

// The mouse's back button or the back key over the page closes the panel, and only over it.
TEST_F(ItemDetailTest, ABackRequestOverThePageClosesThePanel)
{
    const qint64 id = createLogin(QStringLiteral("后退"));
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        // Built anew for each way of going back, because the round before has closed the panel.
        ItemDetailPage* page = openDetail(id, 1500);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(workspace->state().panelRoute);
        QWidget* list = workspace->findChild<QWidget*>(QStringLiteral("itemListArea"));
        ASSERT_NE(list, nullptr);
        // Aimed elsewhere in the workspace, it leaves the panel open.
        QTest::mouseClick(list, Qt::BackButton);
        EXPECT_TRUE(workspace->state().panelRoute);

        QPointer<ItemDetailPage> shown(page);
        // The request is aimed at a label inside the page, so the page has to notice it when a
        // child widget is the one that receives it.
        QWidget* target = page->nameLabel();
        if (byKey)
            QTest::keyClick(target, Qt::Key_Back);
        else
            QTest::mouseClick(target, Qt::BackButton);
        EXPECT_FALSE(workspace->state().panelRoute);
        ASSERT_TRUE(waitFor([&] { return shown.isNull(); }));
    }
}

TEST_F(ItemDetailTest, ShowsTheItemInsideTheWorkspaceAtTwoWidthsInBothThemes)
{
    const qint64 id = createLogin(QStringLiteral("公司内网 OA 系统"));
    // Set before the page opens and without using the page, so the favourite chip must come from
    // the loaded item.
    ASSERT_TRUE(await(setItemFavourite(*items, id, true)));
    // With an empty folder no picture is saved, while the layout checks still run.
    const QString folder = themedPicturesFolder("TAMSORA_ITEM_SHOTS");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // The palette is set before openDetail builds the workspace, so the page is created in the
        // theme under test.
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        const QString theme = themeName(brightness);
        for (const int width : {700, 1500}) {
            SCOPED_TRACE(width);
            ItemDetailPage* page = openDetail(id, width);
            ASSERT_NE(page, nullptr);
            QTest::qWait(100);
            EXPECT_EQ(chipLabels(page->headerChips()),
                      (QStringList{QStringLiteral("登陆信息"), QStringLiteral("已收藏")}));
            EXPECT_EQ(chipLabels(page->tagChips()), (QStringList{QStringLiteral("工作"), QStringLiteral("内网")}));
            ASSERT_NE(page->remarkLabel(), nullptr);
            // Every card lies inside the page, and everything in a card inside the card.
            const QRect pageBox(QPoint(0, 0), page->size());
            // Positions are mapped to the page and then to the card, since geometry is relative to
            // the direct parent. As the page's own box is the limit, the content has to fit
            // without scrolling at this height.
            for (SurfaceCard* card : page->findChildren<SurfaceCard*>()) {
                if (!card->isVisible())
                    continue;
                const QRect cardBox(card->mapTo(page, QPoint(0, 0)), card->size());
                EXPECT_TRUE(pageBox.contains(cardBox)) << card->objectName().toStdString();
                for (QWidget* child : card->findChildren<QWidget*>()) {
                    // A widget of size 0 by 0 has a null rectangle, and QRect::contains answers
                    // false for one, so empty widgets are left out along with hidden ones.
                    if (!child->isVisible() || child->size().isEmpty())
                        continue;
                    const QRect box(child->mapTo(card, QPoint(0, 0)), child->size());
                    EXPECT_TRUE(QRect(QPoint(0, 0), card->size()).contains(box))
                        << card->objectName().toStdString() << " " << child->metaObject()->className();
                }
            }
            EXPECT_GT(page->nameLabel()->width(), 100);
            const QPixmap picture = workspace->grab();
            // grab() returns device pixels. At a ratio of 2 the picture of a workspace 1500 wide
            // has 3000 columns, and the division brings it back to 1500.
            EXPECT_EQ(picture.width() / picture.devicePixelRatio(), width);
            if (!folder.isEmpty()) {
                EXPECT_TRUE(picture.save(folder + QStringLiteral("/detail-%1-%2.png").arg(theme).arg(width)));
            }
            // Done at one width, as the file name of the menu picture carries the theme alone and
            // a second width would overwrite it.
            if (width == 1500) {
                // Every label of the menu has the room it needs.
                QMenu* menu = page->openMenu();
                ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
                for (TextLabel* label : menu->findChildren<TextLabel*>())
                    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                if (!folder.isEmpty()) {
                    EXPECT_TRUE(menu->grab().save(folder + QStringLiteral("/detail-menu-%1.png").arg(theme)));
                }
                menu->close();
            }
        }
    }
    // The theme is shared by the process, so the light one is put back for the tests that follow.
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

// The header and body of items placed in the list directly, without the service.
class ItemDetailLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        items = std::make_unique<ItemListState>(std::make_shared<fakes::FakeSecureStore>(), std::nullopt);
        context.setItemListState(items.get());
        // The page is given just an id and a callback, so the list reaches it through the context
        // mounted here. This must happen before the page is built.
        appNavigatorKey().mount(std::make_shared<ContextNavigator>(&context));
    }
    void TearDown() override
    {
        page.reset();
        appNavigatorKey().unmount();
    }

    ItemDetailPage* show(qint64 id)
    {
        // Replaces the page of an earlier call, whose pointer is then no longer valid. The
        // callback only counts, so a test can see how often the page asked to be closed.
        page = std::make_unique<ItemDetailPage>(id, [this] { ++closes; });
        page->resize(640, 800);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        return page.get();
    }

    // The name is made from the id: 项目 followed by 1 for the first item. Fields, remark and tags
    // are left out, so the page has to cope without them.
    static ItemRecord itemOf(qint64 id, const QString& type)
    {
        ItemRecord item;
        item.id = id;
        item.vaultId = 3;
        item.name = QStringLiteral("项目") + QString::number(id);
        item.itemType = type;
        return item;
    }

    // The context keeps a plain pointer to the list, and members are destroyed from last to first,
    // so the page goes before the list and the list before the context.
    AppContext context;
    std::unique_ptr<ItemListState> items;
    std::unique_ptr<ItemDetailPage> page;
    int closes = 0;
};

TEST_F(ItemDetailLayoutTest, TypeChipAndBadgeForTypesInsideAndOutsideTheCatalogue)
{
    struct Case {
        const char* type;
        const char* chip;
        char32_t chipIcon;
        std::optional<char32_t> badge;
    };
    // A known type has one icon for both chip and badge. An unknown type shows its own text, with
    // separate fallback icons for the two. An empty type gets a general label, the fallback chip
    // icon and no badge.
    const Case cases[] = {
        {"LOGIN", "登陆信息", 0xE491, 0xE491},
        {"BANK_ACCOUNT", "银行账户", 0xE040, 0xE040},
        {"CUSTOM_THING", "CUSTOM_THING", 0xEF37, 0xE148},
        {"", "项目", 0xEF37, std::nullopt},
    };
    qint64 id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The id goes up only after show() has used it, so the item added and the item shown match
        // and the four cases use the ids 1 to 4.
        items->addItem(itemOf(id, QString::fromUtf8(c.type)));
        ItemDetailPage* shown = show(id++);
        ASSERT_TRUE(shown->item());
        ASSERT_FALSE(shown->headerChips().isEmpty());
        EXPECT_EQ(shown->headerChips()[0]->label(), QString::fromUtf8(c.chip));
        EXPECT_EQ(shown->headerChips()[0]->contentColor(), paletteOf().primary);
        EXPECT_EQ(shown->typeChipIcon(), c.chipIcon);
        EXPECT_EQ(shown->typeBadgeIcon(), c.badge);
        EXPECT_EQ(shown->findChild<QWidget*>(QStringLiteral("itemTypeBadge")) != nullptr, c.badge.has_value());
        // No fields, no remark, no tags: the header and the notes card with its times only.
        EXPECT_EQ(shown->fieldCard(), nullptr);
        EXPECT_EQ(shown->remarkLabel(), nullptr);
        EXPECT_TRUE(shown->tagChips().isEmpty());
        EXPECT_NE(shown->findChild<SurfaceCard*>(QStringLiteral("notesAndTagsCard")), nullptr);
    }
}

TEST_F(ItemDetailLayoutTest, AnIdTheListDoesNotHoldShowsNotFoundAndTheMenuDoesNothing)
{
    ToastLog toasts;
    // Nothing was added to the list, so loading ends without an item; show() still returns,
    // because it waits for the end of loading and not for an item.
    ItemDetailPage* shown = show(404);
    EXPECT_FALSE(shown->item());
    ASSERT_NE(shown->notFoundLabel(), nullptr);
    EXPECT_EQ(shown->notFoundLabel()->text(), QStringLiteral("未找到该项目"));
    // The menu can be built without an item; it then offers the same labels as for an item that is
    // neither favourite nor archived.
    const auto entries = ItemDetailPage::menuEntriesFor(shown->item());
    EXPECT_EQ(entryFor(entries, Action::favorite).label, QStringLiteral("添加收藏"));
    EXPECT_EQ(entryFor(entries, Action::archive).label, QStringLiteral("归档"));
    // Archive and delete would normally ask a question, so the checks below look for a dialog as
    // well as for toasts and a close request.
    for (const Action action : {Action::edit, Action::favorite, Action::archive, Action::deleteItem})
        shown->chooseMenuAction(action);
    QTest::qWait(100);
    EXPECT_EQ(shownQuestion(), nullptr);
    EXPECT_TRUE(toasts.shown.isEmpty());
    EXPECT_EQ(closes, 0);
    // The back button closes the panel.
    ASSERT_NE(shown->findChild<PageTopBar*>(), nullptr);
    shown->findChild<PageTopBar*>()->backButton()->click();
    EXPECT_EQ(closes, 1);
}

TEST(ItemDetailTimes, RecordTimesAreWrittenInLocalTime)
{
    struct Case {
        const char* zone;
        qint64 seconds;
        const char* text;
    };
    // In these POSIX zone texts the number is what must be added to local time to reach UTC, so
    // CST-8 is eight hours ahead and EST5 five behind. 1700000000 is 22:13:20 UTC on 14 November,
    // hence 06:13 the next day. Seconds are cut, not rounded: 1704067199 is 18:59:59 in EST5 and
    // gives 18:59. A time before 1970 counts backwards, so -60 is 23:59 on the last day of 1969.
    const Case cases[] = {
        {"CST-8", 0, "1970-01-01 08:00"},          {"UTC0", 0, "1970-01-01 00:00"},
        {"CST-8", 1700000000, "2023-11-15 06:13"}, {"UTC0", -60, "1969-12-31 23:59"},
        {"EST5", 1704067199, "2023-12-31 18:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
        // Lives for one round of the loop, and must be in place before formatUnixTime asks for the
        // local time.
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(formatUnixTime(c.seconds), QString::fromUtf8(c.text));
    }
}

}  // namespace
