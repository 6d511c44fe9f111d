// The main road through the program's own screens, started as the program starts them (the
// root with its state objects, navigator and start gate) against the stand-in service:
// sign in from a new device, create and unlock a vault, browse its items, lock, unlock again
// on the stored vault session, sign out. The error roads each have their own test: a wrong
// account password, a wrong master password, a service that cannot be reached, and a 401
// while the vault is open.
#include "account_ui/AgreementRow.h"
#include "account_ui/DeviceVerificationDialog.h"
#include "account_ui/LoginForm.h"
#include "account_ui/LoginPage.h"
#include "account_ui/PhoneField.h"
#include "core/catalog/ItemTypeCatalog.h"
#include "core/crypto/VaultKeyService.h"
#include "core/state/ItemListState.h"
#include "core/state/ItemListViews.h"
#include "core/vault/VaultRecord.h"
#include "shell/app/AppRoot.h"
#include "shell/app/Navigator.h"
#include "shell/design/IconView.h"
#include "shell/design/SnackBar.h"
#include "shell/design/TextField.h"
#include "vault_ui/detail/ItemDetailPage.h"
#include "vault_ui/gate/CreateVaultForm.h"
#include "vault_ui/gate/VaultGateScreen.h"
#include "vault_ui/workspace/ItemListPage.h"
#include "vault_ui/workspace/MainFrames.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include "../account_ui/AccountUiFixture.h"
#include "ItemSamples.h"
#include "ProgramScreens.h"
#include "RefusedPort.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QWheelEvent>

#include <algorithm>
#include <iostream>

using namespace tamsora;
using namespace tamsora::test;

namespace {

const QString kMasterPassword = QStringLiteral("Road#Pass2024");
const QString kLoginInitPath = QStringLiteral("/api/v1/vault/{x}/login/init");
const QString kLoginVerifyPath = QStringLiteral("/api/v1/vault/{x}/login/verify");

class MainRoadTest : public AccountUiTest {
protected:
    void SetUp() override
    {
        test::registerProgramScreens();
        AccountUiTest::SetUp();
        if (HasFatalFailure())
            return;
        // No biometrics on this machine: the first unlock offers no enrolment.
        platform->authenticator->setCanCheckBiometrics(false);
        snackConnection_ = QObject::connect(&snackBarHost(), &SnackBarHost::shown, &snackBarHost(),
                                            [this](const QString& message) { snacks << message; });
        toastConnection_ = QObject::connect(&toastOverlay(), &ToastOverlay::toastShown, &toastOverlay(),
                                            [this](const QString& message) { allToasts << message; });
    }

    void TearDown() override
    {
        root.reset();
        QObject::disconnect(snackConnection_);
        QObject::disconnect(toastConnection_);
        snackBarHost().clear();
        QTest::qWait(50);
        OpenVault::clear();
        AccountUiTest::TearDown();
    }

    // Starts the program's root as the host does, at the given window width.
    void startProgram(int width = 1500)
    {
        root.reset();
        root = std::make_unique<AppRoot>();
        root->resize(width, 900);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    }

    template <class Screen>
    Screen* shown() const
    {
        for (Screen* screen : root->findChildren<Screen*>())
            if (screen->isVisible())
                return screen;
        return nullptr;
    }

    template <class Screen>
    Screen* waitForScreen(int ms = 20000) const
    {
        Screen* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = shown<Screen>()) != nullptr; }, ms);
        return found;
    }

    QStringList routes() const { return root->navigator().routeNames(); }

    void submitSignIn(LoginPage* login, const QString& phone, const QString& password)
    {
        remember(password);
        login->form()->phoneField()->lineEdit()->setText(phone);
        login->form()->passwordField()->lineEdit()->setText(password);
        if (!login->values().agreed)
            login->form()->agreementRow()->checkBox()->click();
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    }

    // Signs in on the program's sign-in page from the account's own device and waits for
    // the vault gate.
    VaultGateScreen* signInToGate(const Account& account)
    {
        LoginPage* login = waitForScreen<LoginPage>();
        EXPECT_NE(login, nullptr);
        if (!login)
            return nullptr;
        submitSignIn(login, account.phone, account.password);
        EXPECT_TRUE(toasts->waitFor(QStringLiteral("登录成功"))) << toasts->messages().join(u'|').toStdString();
        return waitForScreen<VaultGateScreen>();
    }

    // Creates a vault through the gate's form; the gate then offers to unlock it.
    void createVaultAtGate(VaultGateScreen* gate, const QString& name)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->page() == VaultGateScreen::Page::create; }, 20000));
        remember(kMasterPassword);
        CreateVaultForm* form = gate->createForm();
        form->nameField()->setText(name);
        form->passwordField()->setText(kMasterPassword);
        form->confirmationField()->setText(kMasterPassword);
        form->createButton()->click();
        ASSERT_TRUE(toasts->waitFor(QStringLiteral("创建成功"))) << toasts->messages().join(u'|').toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->page() == VaultGateScreen::Page::unlock; }, 20000));
        ASSERT_TRUE(gate->selectedVault());
        EXPECT_EQ(gate->selectedVault()->name, name);
    }

    void submitUnlock(VaultGateScreen* gate, const QString& password)
    {
        remember(password);
        gate->unlockPasswordField()->setText(password);
        gate->unlockButton()->click();
    }

    VaultWorkspace* unlockToWorkspace(VaultGateScreen* gate)
    {
        submitUnlock(gate, kMasterPassword);
        VaultWorkspace* workspace = waitForScreen<VaultWorkspace>(30000);
        EXPECT_NE(workspace, nullptr) << toasts->messages().join(u'|').toStdString();
        if (workspace) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return listPage(workspace) && !listPage(workspace)->isLoading(); }, 20000));
            remember(currentVaultSessionId().value_or(QString()));
        }
        return workspace;
    }

    // The ids of the rows, once the page took the state's changes (it merges the
    // notifications of one turn into one update on the next).
    static QList<qint64> shownIds(ItemListPage* page)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->hasPendingUpdate(); }));
        return page->shownItemIds();
    }

    static ItemListPage* listPage(VaultWorkspace* workspace)
    {
        auto* frame = workspace ? qobject_cast<WorkspaceFrame*>(workspace->frame()) : nullptr;
        return frame ? frame->listPage() : nullptr;
    }

    // The workspace's frame once it matches the size class of the new width.
    void resizeWindow(VaultWorkspace* workspace, int width)
    {
        root->resize(width, 900);
        const WindowSizeClass target = windowSizeFor(width);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->sizeClass() == target; }));
        QTest::qWait(20);
    }

    // An item made through the core, with a plain user name and a password sealed under the
    // open vault's key.
    qint64 createItem(const QString& name, const QString& type, const QString& userName)
    {
        const std::optional<VaultRecord> vault = currentVault();
        const std::shared_ptr<VaultKeyService> key = currentVaultKey();
        EXPECT_TRUE(vault && key);
        if (!vault || !key)
            return 0;
        const QString secret = QStringLiteral("Item#Secret-") + name;
        remember(secret);
        const QString sealed = await(key->encryptText(secret));
        ItemRecord item =
            sampleLogin(vault->id, name,
                        {sampleField(QStringLiteral("USERNAME"), QStringLiteral("username"), userName, 0, 0, vault->id),
                         sampleField(QStringLiteral("PASSWORD"), QStringLiteral("password"), sealed, 1, 1, vault->id)});
        item.subName = userName;
        item.itemType = type;
        return createOnService(root->itemListState(), item);
    }

    static QList<qint64> sorted(QList<qint64> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Types into the search field as a user does and waits until the pause has applied it.
    void typeSearch(ItemListPage* page, const QString& text)
    {
        page->searchField()->setFocus();
        QTest::keyClicks(page->searchField(), text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->itemListState().searchText() == text; }));
    }

    void pressClearSearch(ItemListPage* page)
    {
        auto* clear = page->findChild<QAbstractButton*>(QStringLiteral("itemSearchClear"));
        ASSERT_NE(clear, nullptr);
        clear->click();
        EXPECT_EQ(root->itemListState().searchText(), QString());
        EXPECT_EQ(page->searchField()->text(), QString());
    }

    // Mouse-wheel notches upwards over the list (or over its empty text).
    static void pullWithWheel(ItemListPage* page, int notches)
    {
        QWidget* target = page->isEmptyTextShown() ? page->findChild<QWidget*>(QStringLiteral("itemListEmpty"))
                                                   : page->listArea()->viewport();
        ASSERT_NE(target, nullptr);
        for (int i = 0; i < notches; ++i) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
        }
    }

    static QPushButton* buttonOf(QDialog* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    QDialog* waitForDialog(const QString& title)
    {
        QDialog* found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QDialog* dialog : root->findChildren<QDialog*>())
                if (dialog->isVisible() && dialog->windowTitle() == title)
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }

    // What the screens said, for the test's output.
    void printMessages(const char* road) const
    {
        std::cout << "[" << road << "] toasts: " << allToasts.join(QStringLiteral(" | ")).toStdString() << "\n[" << road
                  << "] snack bars: " << snacks.join(QStringLiteral(" | ")).toStdString() << std::endl;
    }

    std::unique_ptr<AppRoot> root;
    QStringList snacks;
    // Every toast of the test, also those the checks cleared from the recorder.
    QStringList allToasts;

private:
    QMetaObject::Connection snackConnection_;
    QMetaObject::Connection toastConnection_;
};

TEST_F(MainRoadTest, SignInUnlockBrowseLockUnlockAgainAndSignOut)
{
    TAMSORA_NEEDS_STANDIN();
    const Account account = signUp();
    // This machine is a device the account has not confirmed yet.
    useDevice(QStringLiteral("second"));
    startProgram(1500);

    // Nothing is stored: the start gate shows the sign-in page.
    LoginPage* login = waitForScreen<LoginPage>();
    ASSERT_NE(login, nullptr);
    submitSignIn(login, account.phone, account.password);
    DeviceVerificationDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shown<DeviceVerificationDialog>()) != nullptr; }, 20000))
        << toasts->messages().join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isSending(); }, 20000));
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("验证码已发送")));
    dialog->codeField()->lineEdit()->setText(smsCode());
    QTest::mouseClick(dialog->verifyButton(), Qt::LeftButton);
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("登录成功"))) << toasts->messages().join(u'|').toStdString();

    // The vault gate is the only screen; the account has no vault yet.
    VaultGateScreen* gate = waitForScreen<VaultGateScreen>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(routes(), QStringList{QStringLiteral("/vault")});
    EXPECT_FALSE(storedToken().isEmpty());
    remember(storedToken());
    createVaultAtGate(gate, QStringLiteral("家庭"));
    if (HasFatalFailure())
        return;
    // With the SRP calls refused a first unlock cannot succeed (the same refusal proves the
    // second unlock below used no SRP call).
    ASSERT_TRUE(standin()->fail({{"path", kLoginInitPath.toStdString()}, {"status", 500}}));
    ASSERT_TRUE(standin()->fail({{"path", kLoginVerifyPath.toStdString()}, {"status", 500}}));
    toasts->shown.clear();
    submitUnlock(gate, kMasterPassword);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts->shown.isEmpty() && !gate->isUnlocking(); }, 20000));
    EXPECT_EQ(toasts->shown.first().type, ToastType::error);
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_EQ(shown<VaultWorkspace>(), nullptr);
    ASSERT_TRUE(standin()->resetFailures());
    VaultWorkspace* workspace = unlockToWorkspace(gate);
    ASSERT_NE(workspace, nullptr);
    EXPECT_TRUE(toasts->find(QStringLiteral("验证通过，登录成功！")));
    ASSERT_TRUE(OpenVault::isOpen());
    // An empty vault asks the service and shows the empty list.
    ItemListPage* page = listPage(workspace);
    EXPECT_TRUE(page->isEmptyTextShown());
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks.contains(QStringLiteral("正在从网络加载数据...")); }));

    // Items made through the core show as rows.
    const qint64 bank = createItem(QStringLiteral("中国银行"), QStringLiteral("BANK_ACCOUNT"), QStringLiteral("张三"));
    const qint64 github = createItem(QStringLiteral("Github"), QStringLiteral("LOGIN"), QStringLiteral("octocat"));
    const qint64 wifi = createItem(QStringLiteral("家庭网络"), QStringLiteral("WIFI_ROUTER"), QStringLiteral("admin"));
    ASSERT_TRUE(bank && github && wifi);
    page = listPage(workspace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(page).size() == 3; }));
    EXPECT_EQ(sorted(shownIds(page)), sorted({bank, github, wifi}));
    EXPECT_EQ(page->headerTitle(), QStringLiteral("全部项目"));
    EXPECT_EQ(page->headerSubtitle(), QStringLiteral("3 个项目"));

    // A pull at the top asks the service again, with the list's loading flag up meanwhile,
    // and the service's list comes back the same.
    bool sawLoading = false;
    const QMetaObject::Connection loading = QObject::connect(&root->itemListState(), &ItemListState::changed, [&] {
        sawLoading = sawLoading || root->itemListState().isLoading();
    });
    // The service answers late, so the indicator is seen settled while it waits.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/list"}, {"delay_ms", 600}, {"times", 1}}));
    pullWithWheel(page, 2);
    EXPECT_TRUE(page->isRefreshing());
    QTest::qWait(100);
    ASSERT_TRUE(page->isRefreshing());
    EXPECT_TRUE(page->refreshIndicator()->isVisible());
    EXPECT_EQ(page->refreshIndicator()->y(), ItemListPage::kRefreshDisplacement);
    const QString shots = qEnvironmentVariable("TAMSORA_ITEM_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(root->grab().save(shots + QStringLiteral("/itemlist-refreshing-light-1500.png")));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isRefreshing(); }, 20000));
    EXPECT_FALSE(page->refreshIndicator()->isVisible());
    QObject::disconnect(loading);
    EXPECT_TRUE(sawLoading);
    EXPECT_EQ(sorted(shownIds(page)), sorted({bank, github, wifi}));

    // Search: letters of a Latin name, then the pinyin initials of a Chinese one.
    typeSearch(page, QStringLiteral("git"));
    EXPECT_EQ(shownIds(page), QList<qint64>{github});
    pressClearSearch(page);
    EXPECT_EQ(shownIds(page).size(), 3);
    typeSearch(page, QStringLiteral("zgyh"));
    EXPECT_EQ(shownIds(page), QList<qint64>{bank});
    pressClearSearch(page);

    // Category, then the sort order through its menu.
    QComboBox* category = page->categoryBox();
    const int wifiEntry = category->findData(QStringLiteral("WIFI_ROUTER"));
    ASSERT_GE(wifiEntry, 0);
    category->setCurrentIndex(wifiEntry);
    emit category->activated(wifiEntry);
    EXPECT_EQ(shownIds(page), QList<qint64>{wifi});
    category->setCurrentIndex(0);
    emit category->activated(0);
    EXPECT_EQ(shownIds(page).size(), 3);
    QTest::mouseClick(page->sortButton(), Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (menu = page->findChild<QMenu*>(QStringLiteral("sortMenu"))) != nullptr; }));
    QAction* byTitle = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == sortByTitleText())
            byTitle = action;
    ASSERT_NE(byTitle, nullptr);
    byTitle->trigger();
    menu->close();
    // By code units: Latin first, then 中 (U+4E2D), then 家 (U+5BB6).
    EXPECT_EQ(shownIds(page), (QList<qint64>{github, bank, wifi}));
    EXPECT_EQ(page->sortButton()->text(), QStringLiteral("标题"));

    // A row chosen in the wide frame opens its detail beside the list.
    const int bankRow = int(shownIds(page).indexOf(bank));
    ASSERT_GE(bankRow, 0);
    QTest::mouseClick(page->listArea()->viewport(), Qt::LeftButton, {}, page->rowRect(bankRow).center());
    EXPECT_EQ(page->highlightedItemId(), bank);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->state().detailItemId == bank; }));
    const auto detailShown = [&] {
        auto* frame = qobject_cast<WorkspaceFrame*>(workspace->frame());
        auto* detail = frame ? qobject_cast<ItemDetailPage*>(frame->panel()) : nullptr;
        return detail && detail->itemId() == bank;
    };
    EXPECT_TRUE(detailShown());

    // Through the medium and compact frames and back: the chosen item stays open, and the
    // list's search, category and sort stay as they were.
    resizeWindow(workspace, 700);
    ASSERT_NE(qobject_cast<MediumMainLayout*>(workspace->frame()), nullptr);
    EXPECT_EQ(workspace->state().detailItemId, bank);
    EXPECT_TRUE(detailShown());
    resizeWindow(workspace, 500);
    auto* compact = qobject_cast<CompactMainLayout*>(workspace->frame());
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(workspace->state().detailItemId, bank);
    EXPECT_TRUE(detailShown());
    EXPECT_EQ(compact->visibleLayer(), 3);
    resizeWindow(workspace, 1500);
    ASSERT_NE(qobject_cast<MainLayout*>(workspace->frame()), nullptr);
    EXPECT_EQ(workspace->state().detailItemId, bank);
    EXPECT_TRUE(detailShown());
    page = listPage(workspace);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->sortButton()->text(), QStringLiteral("标题"));
    EXPECT_EQ(shownIds(page), (QList<qint64>{github, bank, wifi}));

    // Lock: back at the gate, nothing of the vault held.
    workspace->lockAndLeave();
    gate = waitForScreen<VaultGateScreen>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(routes(), QStringList{QStringLiteral("/vault")});
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_TRUE(root->itemListState().items().isEmpty());

    // Unlock again: the stored vault session opens the vault, with the SRP calls refused so
    // that any attempt at them would fail the unlock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->page() == VaultGateScreen::Page::unlock; }, 20000));
    ASSERT_TRUE(standin()->fail({{"path", kLoginInitPath.toStdString()}, {"status", 500}}));
    ASSERT_TRUE(standin()->fail({{"path", kLoginVerifyPath.toStdString()}, {"status", 500}}));
    toasts->shown.clear();
    workspace = unlockToWorkspace(gate);
    ASSERT_NE(workspace, nullptr);
    EXPECT_FALSE(toasts->find(QStringLiteral("SRP登录失败: 服务器返回错误状态码 500")));
    ASSERT_TRUE(OpenVault::isOpen());
    ASSERT_TRUE(standin()->resetFailures());
    page = listPage(workspace);
    // The new workspace starts on all items with no panel; the list state kept its sort.
    EXPECT_FALSE(workspace->state().panelRoute);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(page).size() == 3; }));
    EXPECT_EQ(shownIds(page), (QList<qint64>{github, bank, wifi}));

    // Sign out from the workspace: the sign-in page is the only screen, the stored session
    // is gone, and the next start opens on the sign-in page.
    workspace->signOutAndLeave();
    ASSERT_NE(waitForScreen<LoginPage>(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return routes() == QStringList{QStringLiteral("/login")}; }));
    EXPECT_FALSE(OpenVault::isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedToken().isEmpty(); }));
    startProgram(1500);
    EXPECT_NE(waitForScreen<LoginPage>(), nullptr);
    EXPECT_EQ(shown<VaultGateScreen>(), nullptr);
    printMessages("main road");
}

TEST_F(MainRoadTest, AWrongAccountPasswordKeepsTheSignInPage)
{
    const Account account = signUp();
    startProgram(1500);
    LoginPage* login = waitForScreen<LoginPage>();
    ASSERT_NE(login, nullptr);
    submitSignIn(login, account.phone, QStringLiteral("Wrong0Pass"));
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("用户名或密码错误"))) << toasts->messages().join(u'|').toStdString();
    EXPECT_EQ(toasts->find(QStringLiteral("用户名或密码错误"))->type, ToastType::error);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login->isBusy(); }));
    EXPECT_EQ(shown<LoginPage>(), login);
    EXPECT_EQ(shown<VaultGateScreen>(), nullptr);
    EXPECT_TRUE(storedToken().isEmpty());
    printMessages("wrong account password");
}

TEST_F(MainRoadTest, AWrongMasterPasswordKeepsTheGateWhichThenSignsOutOnRequest)
{
    const Account account = signUp();
    startProgram(1500);
    VaultGateScreen* gate = signInToGate(account);
    ASSERT_NE(gate, nullptr);
    createVaultAtGate(gate, QStringLiteral("工作"));
    if (HasFatalFailure())
        return;

    submitUnlock(gate, QStringLiteral("Wrong#Pass2024"));
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("主密码错误"))) << toasts->messages().join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gate->isUnlocking(); }));
    EXPECT_EQ(shown<VaultGateScreen>(), gate);
    EXPECT_EQ(shown<VaultWorkspace>(), nullptr);
    EXPECT_FALSE(OpenVault::isOpen());

    // The gate's sign-out asks first; "取消" changes nothing.
    gate->logOutButton()->click();
    QDialog* confirm = waitForDialog(QStringLiteral("确认退出"));
    ASSERT_NE(confirm, nullptr);
    buttonOf(confirm, QStringLiteral("取消"))->click();
    QTest::qWait(50);
    EXPECT_EQ(shown<VaultGateScreen>(), gate);
    EXPECT_FALSE(storedToken().isEmpty());

    gate->logOutButton()->click();
    confirm = waitForDialog(QStringLiteral("确认退出"));
    ASSERT_NE(confirm, nullptr);
    buttonOf(confirm, QStringLiteral("退出登录"))->click();
    ASSERT_TRUE(toasts->waitFor(QStringLiteral("已退出登录")));
    EXPECT_EQ(toasts->find(QStringLiteral("已退出登录"))->type, ToastType::success);
    // The session was gone before the sign-in page showed.
    EXPECT_TRUE(storedToken().isEmpty());
    ASSERT_NE(waitForScreen<LoginPage>(), nullptr);
    EXPECT_EQ(routes(), QStringList{QStringLiteral("/login")});
    printMessages("wrong master password");
}

TEST_F(MainRoadTest, AServiceThatCannotBeReachedIsSaidOnTheSignInPage)
{
    // Held for the whole test.
    const RefusedPort refused;
    ASSERT_TRUE(refused.isHeld()) << refused.errorString().toStdString();
    nlohmann::ordered_json values = AccountTestService::get().config().values();
    values["serviceBaseUrl"] = refused.origin().toStdString();
    setAppConfig(AppConfig(values));
    ApiClient::resetSharedClients();

    startProgram(1500);
    LoginPage* login = waitForScreen<LoginPage>();
    ASSERT_NE(login, nullptr);
    submitSignIn(login, QStringLiteral("13800000000"), QStringLiteral("Secret123"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts->shown.isEmpty(); }, 20000));
    const ShownToast said = toasts->shown.first();
    EXPECT_TRUE(said.message.startsWith(QStringLiteral("登录失败: 无法连接服务器"))) << said.message.toStdString();
    EXPECT_EQ(said.type, ToastType::error);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login->isBusy(); }));
    EXPECT_EQ(shown<LoginPage>(), login);
    EXPECT_TRUE(storedToken().isEmpty());
    printMessages("unreachable service");
}

TEST_F(MainRoadTest, A401WhileTheVaultIsOpenSignsOutToTheSignInPage)
{
    TAMSORA_NEEDS_STANDIN();
    const Account account = signUp();
    startProgram(1500);
    VaultGateScreen* gate = signInToGate(account);
    ASSERT_NE(gate, nullptr);
    remember(storedToken());
    createVaultAtGate(gate, QStringLiteral("个人"));
    if (HasFatalFailure())
        return;
    VaultWorkspace* workspace = unlockToWorkspace(gate);
    ASSERT_NE(workspace, nullptr);
    ItemListPage* page = listPage(workspace);
    ASSERT_NE(page, nullptr);

    // The service has forgotten the account's session: the next list fetch answers 401.
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/password_items/list"}, {"status", 401}}));
    snacks.clear();
    toasts->shown.clear();
    pullWithWheel(page, 2);
    ASSERT_NE(waitForScreen<LoginPage>(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return routes() == QStringList{QStringLiteral("/login")}; }));
    EXPECT_FALSE(OpenVault::isOpen());
    EXPECT_TRUE(root->itemListState().items().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedToken().isEmpty(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->userState().accessToken().isEmpty(); }));
    printMessages("401 during use");
}

}  // namespace
