// One item's whole life through the real screens of the vault workspace, against the stand-in
// service (or the service named by TAMSORA_TEST_CONFIG): signed in and unlocked, a login item
// made on the type picker's add page and saved (the user name sent plain, the password sealed
// under the vault key), its password copied and wiped from the clipboard after the chosen delay,
// its rows moved, deleted and added on the edit page (stored fields keep their ids, new ones
// start without), marked as a favourite, archived, its change log read with the old and the new
// password opened, and deleted, each with its confirmation where it asks first.
#include "../core/VaultCoreFixture.h"
#include "ProgramScreens.h"
#include "ToastRecording.h"

#include "api/PasswordItemsApi.h"
#include "core/clipboard/ClipboardClearState.h"
#include "core/clipboard/OneShotTimer.h"
#include "core/crypto/ServiceEnvelope.h"
#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"
#include "shell/design/Badges.h"
#include "shell/design/IconView.h"
#include "shell/design/TextController.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "vault_ui/detail/ItemDetailPage.h"
#include "vault_ui/fields/FieldEditor.h"
#include "vault_ui/fields/FieldValueView.h"
#include "vault_ui/forms/AddItemPage.h"
#include "vault_ui/forms/EditItemPage.h"
#include "vault_ui/history/ItemHistoryDialog.h"
#include "vault_ui/workspace/ItemListPage.h"
#include "vault_ui/workspace/ItemListRow.h"
#include "vault_ui/workspace/MainFrames.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace tamsora;
using namespace tamsora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kMaster = u"Flow#Master-2024"_s;
const QString kUserName = u"octocat@example.com"_s;
const QString kPassword = u"Gh-First-密码-5821!"_s;
const QString kNewPassword = u"Gh-Second-密码-9034?"_s;
const QString kUrl = u"https://github.com/login"_s;
const QString kNote = u"恢复码在保险柜里"_s;

// A real timer that waits a thousandth of the delay asked for, so that the wipe after the
// chosen delay happens while the test watches; the delay asked for is kept.
class ScaledTimer final : public OneShotTimer {
public:
    explicit ScaledTimer(std::chrono::milliseconds& requested) : requested_(requested)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto run = std::exchange(onTimeout_, nullptr))
                run();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override
    {
        requested_ = delay;
        onTimeout_ = std::move(onTimeout);
        timer_.start(int(delay.count() / 1000));
    }
    void stop() override
    {
        timer_.stop();
        onTimeout_ = nullptr;
    }
    bool isActive() const override { return timer_.isActive(); }

private:
    std::chrono::milliseconds& requested_;
    QTimer timer_;
    std::function<void()> onTimeout_;
};

class ItemFlowTest : public UnlockedVaultTest {
protected:
    void SetUp() override
    {
        test::registerProgramScreens();
        UnlockedVaultTest::SetUp();
        if (HasFatalFailure())
            return;
        recordToasts(toasts);
        for (const QString& secret : {kPassword, kNewPassword, kUserName, kNote})
            remember(secret);

        // The clipboard the program uses, wiped after the delay the user chose (10 s).
        clipboard = std::make_unique<ClipboardClearState>(*platform->preferences, nullptr,
                                                          std::make_unique<ScaledTimer>(requestedDelay));
        app->context.clipboardClearState = clipboard.get();
        QTest::qWait(20);  // its own read of the stored option is over
        await(clipboard->setClipboardClearOption(ClipboardClearOption::tenSeconds));
        ASSERT_EQ(clipboard->clipboardClearOption(), ClipboardClearOption::tenSeconds);

        ASSERT_NO_FATAL_FAILURE(openNewVault(u"日常"_s, kMaster));

        workspace = std::make_unique<VaultWorkspace>(&app->context);
        workspace->resize(1500, 900);
        workspace->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        ASSERT_TRUE(waitFor([&] { return listPage() && !listPage()->isLoading(); }));
    }

    void TearDown() override
    {
        workspace.reset();
        QTest::qWait(20);
        stopRecordingToasts();
        if (app)
            app->context.clipboardClearState = nullptr;
        clipboard.reset();
        items.reset();
        UnlockedVaultTest::TearDown();
    }

    ItemListPage* listPage() const
    {
        auto* frame = qobject_cast<WorkspaceFrame*>(workspace->frame());
        return frame ? frame->listPage() : nullptr;
    }
    template <class Page>
    Page* panel() const
    {
        auto* frame = qobject_cast<WorkspaceFrame*>(workspace->frame());
        return frame ? qobject_cast<Page*>(frame->panel()) : nullptr;
    }
    template <class Page>
    Page* waitForPanel()
    {
        Page* page = nullptr;
        waitFor([&] { return (page = panel<Page>()) != nullptr; });
        return page;
    }

    bool waitForToast(const QString& message)
    {
        return waitFor([&] { return toasts.contains(message); });
    }

    // The open dialog with this title, once it shows.
    QDialog* waitForDialog(const QString& title)
    {
        QDialog* found = nullptr;
        waitFor([&] {
            for (QDialog* dialog : workspace->findChildren<QDialog*>())
                if (dialog->isVisible() && dialog->windowTitle() == title)
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
    static QPushButton* buttonOf(QWidget* parent, const QString& text)
    {
        for (QPushButton* button : parent->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Types into an input as the user does, in place of what it held: the old text selected
    // and erased by key, the new one committed by the input method (Chinese included).
    static void typeInto(QWidget* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QCoreApplication::sendEvent(edit, &typed);
    }

    // The item as the service keeps it, each value only taken out of the service's envelope
    // by the caller: what the client sent.
    std::optional<PasswordItemOut> stored(qint64 id)
    {
        auto reply = await(ApiClient::instance().passwordItemsApi().getPasswordItemDetail(
            id, currentVaultSessionId().value_or(QString())));
        if (!reply || !reply->data || reply->data->code() != 0)
            return std::nullopt;
        return reply->data->data();
    }

    static QStringList chipLabels(const ItemDetailPage* page)
    {
        QStringList labels;
        for (const StatusChip* chip : page->headerChips())
            labels << chip->label();
        return labels;
    }

    std::unique_ptr<ClipboardClearState> clipboard;
    std::chrono::milliseconds requestedDelay{0};
    std::unique_ptr<VaultWorkspace> workspace;
    QStringList toasts;
};

TEST_F(ItemFlowTest, ALoginItemIsMadeCopiedEditedMarkedReadInItsHistoryAndDeleted)
{
    // ---- add: the type picker's LOGIN page, filled and saved
    QTest::mouseClick(listPage()->addButton(), Qt::LeftButton);
    ItemTypePicker* picker = nullptr;
    ASSERT_TRUE(waitFor([&] { return (picker = workspace->findChild<ItemTypePicker*>()) != nullptr; }));
    const qsizetype login = picker->tileKeys().indexOf(u"LOGIN"_s);
    ASSERT_GE(login, 0);
    QTest::mouseClick(picker->tiles()[login], Qt::LeftButton);
    AddItemPage* add = waitForPanel<AddItemPage>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->itemType(), u"LOGIN"_s);
    ASSERT_TRUE(waitFor([&] { return add->isFormShown(); }));
    ASSERT_EQ(add->rowCount(), 3);
    EXPECT_EQ(add->row(0).fieldType, u"USERNAME"_s);
    EXPECT_EQ(add->row(1).fieldType, u"PASSWORD"_s);
    EXPECT_EQ(add->row(2).fieldType, u"URL"_s);

    typeInto(add->nameInput()->lineEdit(), u"GitHub"_s);
    const QList<FieldEditor*> addEditors = add->fieldEditors();
    ASSERT_EQ(addEditors.size(), 3);
    typeInto(addEditors[0]->valueLineEdit(), kUserName);
    typeInto(addEditors[1]->valueLineEdit(), kPassword);
    typeInto(addEditors[2]->valueLineEdit(), kUrl);
    EXPECT_EQ(add->row(1).value->text(), kPassword);
    QTest::mouseClick(add->saveButton(), Qt::LeftButton);

    ItemDetailPage* detail = waitForPanel<ItemDetailPage>();
    ASSERT_NE(detail, nullptr) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitFor([&] { return !detail->isLoading(); }));
    const qint64 id = detail->itemId();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(detail->item());
    EXPECT_EQ(detail->item()->name, u"GitHub"_s);

    // What was sent: the user name plain, the password sealed under the vault key.
    std::optional<PasswordItemOut> sent = stored(id);
    ASSERT_TRUE(sent);
    std::optional<PasswordItemFieldOut> sentUser, sentPassword;
    for (const PasswordItemFieldOut& f : sent->fields()) {
        if (f.fieldType() == u"USERNAME"_s)
            sentUser = f;
        else if (f.fieldType() == u"PASSWORD"_s)
            sentPassword = f;
    }
    ASSERT_TRUE(sentUser && sentPassword);
    EXPECT_EQ(openServerEnvelope(sentUser->fieldValue()), kUserName);
    EXPECT_FALSE(sentUser->isEncrypted().value_or(false));
    const QString sealedPassword = openServerEnvelope(sentPassword->fieldValue());
    EXPECT_NE(sealedPassword, kPassword);
    EXPECT_TRUE(sentPassword->isEncrypted().value_or(false));
    EXPECT_EQ(await(key->decryptText(sealedPassword)), kPassword);

    // ---- copy the password; the clipboard is wiped after the chosen delay
    FieldValueView* passwordView = nullptr;
    for (FieldValueView* view : detail->fieldViews())
        if (view->fieldType() == u"PASSWORD"_s)
            passwordView = view;
    ASSERT_NE(passwordView, nullptr);
    ASSERT_TRUE(waitFor([&] { return passwordView->displayValue().has_value(); }));
    ASSERT_NE(passwordView->copyButton(), nullptr);
    QTest::mouseClick(passwordView->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kPassword);
    EXPECT_TRUE(waitForToast(u"已复制"_s));
    EXPECT_EQ(requestedDelay, 10s);
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() != kPassword; }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    // ---- edit: the web address moved up, the user name deleted, a note added, the password changed
    detail->chooseMenuAction(ItemDetailPage::MenuAction::edit);
    EditItemPage* edit = waitForPanel<EditItemPage>();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(waitFor([&] { return !edit->isLoading() && edit->isFormShown(); }));
    ASSERT_EQ(edit->rowCount(), 3);
    const std::optional<QString> passwordId = edit->row(1).fieldId;
    const std::optional<QString> urlId = edit->row(2).fieldId;
    ASSERT_TRUE(passwordId && urlId);
    EXPECT_EQ(edit->row(1).value->text(), kPassword) << "the sealed value opens for editing";

    edit->moveFieldUp(2);
    EXPECT_EQ(edit->row(1).fieldType, u"URL"_s);
    edit->deleteFieldRow(0);
    ASSERT_EQ(edit->rowCount(), 2);
    edit->appendFieldRow(u"NOTES"_s, u"备注"_s);
    ASSERT_EQ(edit->rowCount(), 3);
    EXPECT_FALSE(edit->row(2).fieldId);
    const QList<FieldEditor*> editEditors = edit->fieldEditors();
    ASSERT_EQ(editEditors.size(), 3);
    if (QLineEdit* line = editEditors[2]->valueLineEdit())
        typeInto(line, kNote);
    else
        typeInto(editEditors[2]->valueTextEdit(), kNote);
    EXPECT_EQ(edit->row(2).value->text(), kNote);
    typeInto(editEditors[1]->valueLineEdit(), kNewPassword);
    EXPECT_EQ(edit->row(1).value->text(), kNewPassword);
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);

    detail = nullptr;
    ASSERT_TRUE(waitFor([&] {
        detail = panel<ItemDetailPage>();
        return detail && !detail->isLoading();
    })) << toasts.join(u'|').toStdString();
    sent = stored(id);
    ASSERT_TRUE(sent);
    QStringList kept;
    for (const PasswordItemFieldOut& f : sent->fields())
        kept << f.fieldType() + u'#' + QString::number(f.id());
    // In the new order; stored fields kept their ids, the note got a new one from the service.
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0], u"URL#"_s + *urlId);
    EXPECT_EQ(kept[1], u"PASSWORD#"_s + *passwordId);
    EXPECT_TRUE(kept[2].startsWith(u"NOTES#"_s));
    EXPECT_NE(kept[2], u"NOTES#"_s + *urlId);
    EXPECT_NE(kept[2], u"NOTES#"_s + *passwordId);

    // ---- favourite
    detail->chooseMenuAction(ItemDetailPage::MenuAction::favorite);
    ASSERT_TRUE(waitForToast(u"收藏成功"_s));
    ASSERT_TRUE(waitFor([&] { return chipLabels(detail).contains(u"已收藏"_s); }));
    EXPECT_EQ(items->getItemById(id)->isFavorite, 1);

    // ---- archive, after its question (dismissed once, then answered)
    detail->chooseMenuAction(ItemDetailPage::MenuAction::archive);
    QDialog* ask = waitForDialog(u"确认归档"_s);
    ASSERT_NE(ask, nullptr);
    QPointer<QDialog> askAlive(ask);
    ask->reject();
    ASSERT_TRUE(waitFor([&] { return !askAlive || !askAlive->isVisible(); }));
    QTest::qWait(50);
    EXPECT_FALSE(chipLabels(detail).contains(u"已归档"_s));
    EXPECT_EQ(items->getItemById(id)->archived, 0);
    detail->chooseMenuAction(ItemDetailPage::MenuAction::archive);
    ask = waitForDialog(u"确认归档"_s);
    ASSERT_NE(ask, nullptr);
    QPushButton* yes = buttonOf(ask, u"归档"_s);
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitForToast(u"归档成功"_s));
    ASSERT_TRUE(waitFor([&] { return chipLabels(detail).contains(u"已归档"_s); }));
    EXPECT_EQ(items->getItemById(id)->archived, 1);

    // ---- the change log: the password's change with both values opened on request
    detail->chooseMenuAction(ItemDetailPage::MenuAction::changeLog);
    ItemHistoryDialog* history = nullptr;
    ASSERT_TRUE(waitFor([&] { return (history = workspace->findChild<ItemHistoryDialog*>()) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return !history->isLoading(); }));
    ASSERT_EQ(history->body(), ItemHistoryDialog::Body::list);
    QStringList logged;
    ItemHistoryEntry* passwordChange = nullptr;
    for (ItemHistoryEntry* entry : history->entryViews()) {
        logged << entry->badge()->label() + u' ' + entry->fieldLabel()->text();
        if (entry->fieldLabel()->text().startsWith(u"密码"_s))
            passwordChange = entry;
    }
    // Moving the web address changed nothing of its own: the user name's deletion, the note's
    // creation and the password's change are what the log shows.
    logged.sort();
    EXPECT_EQ(logged, (QStringList{u"修改 密码 · 密码"_s, u"创建 NOTES · 备注"_s, u"删除 用户名 · 用户名"_s}))
        << logged.join(u'|').toStdString();
    ASSERT_NE(passwordChange, nullptr);
    ASSERT_NE(passwordChange->change(), nullptr);
    HistoryValueLine* oldLine = passwordChange->change()->oldLine();
    HistoryValueLine* newLine = passwordChange->change()->newLine();
    EXPECT_EQ(oldLine->valueView()->text(), HistoryValueLine::kMask);
    QTest::mouseClick(oldLine->revealButton(), Qt::LeftButton);
    QTest::mouseClick(newLine->revealButton(), Qt::LeftButton);
    EXPECT_EQ(oldLine->valueView()->text(), kPassword);
    EXPECT_EQ(newLine->valueView()->text(), kNewPassword);
    QPointer<ItemHistoryDialog> historyAlive(history);
    QTest::mouseClick(history->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return historyAlive.isNull(); }));

    // ---- delete, after its question
    detail->chooseMenuAction(ItemDetailPage::MenuAction::deleteItem);
    ask = waitForDialog(u"确认删除"_s);
    ASSERT_NE(ask, nullptr);
    yes = buttonOf(ask, u"删除"_s);
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitForToast(u"删除成功"_s));
    ASSERT_TRUE(waitFor([&] { return !workspace->state().panelRoute; }));
    EXPECT_FALSE(items->getItemById(id));
    EXPECT_FALSE(stored(id));
}

}  // namespace
