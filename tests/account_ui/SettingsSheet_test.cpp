// The settings sheet and the pages that need no service: where the sheet sits, how its own
// page stack goes back, that it goes with the route under it (an auto-lock included), the
// options that are applied and stored at once, start with the system against the XDG
// registrar, and the biometric pages over the platform fakes.
#include "account_ui/settings/AppSettingsPages.h"
#include "account_ui/settings/BiometricPages.h"
#include "account_ui/settings/LoginDevicesPage.h"
#include "account_ui/settings/SettingsParts.h"
#include "account_ui/settings/SettingsSheet.h"
#include "account_ui/settings/UserSettingsPage.h"
#include "account_ui/settings/VaultSettingsPage.h"
#include "core/clipboard/ClipboardClearState.h"
#include "core/crypto/VaultKeyService.h"
#include "core/state/AutoLockState.h"
#include "core/state/ThemeState.h"
#include "core/vault/VaultRecord.h"
#include "fakes/FakePlatform.h"
#include "shell/app/AutoStart.h"
#include "shell/app/Navigator.h"
#include "shell/design/ConfirmDialog.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/PageFrame.h"
#include "shell/design/PageStack.h"
#include "shell/design/Panels.h"
#include "shell/design/Settings.h"
#include "shell/design/SnackBar.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/ToggleSwitch.h"

#include "TestSupport.h"
#include "ThemePictures.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;
using namespace tamsora::test;

namespace {

// Every snack bar shown while it lives.
class SnackRecorder {
public:
    // Cleared before connecting, so a bar left over from an earlier step neither delays nor enters
    // the record.
    SnackRecorder()
    {
        snackBarHost().clear();
        connection_ = QObject::connect(&snackBarHost(), &SnackBarHost::shown,
                                       [this](const QString& message) { shown << message; });
    }
    // The host outlives the recorder and the lambda writes to `shown`, so the connection has to be
    // cut before the members go.
    ~SnackRecorder()
    {
        QObject::disconnect(connection_);
        snackBarHost().clear();
    }
    // Drops the bar on screen and those queued, so the next one shows at once.
    void skip() { snackBarHost().clear(); }
    // Looks through the whole record, which skip() does not empty. A text that was already shown
    // once is therefore found at once, so to follow a second action a test has to wait for a
    // different text.
    bool waitFor(const QString& message) const
    {
        return QTest::qWaitFor([&] { return shown.contains(message); }, 10000);
    }
    QStringList shown;

private:
    QMetaObject::Connection connection_;
};

// A window with the application's navigator mounted and one screen standing for the
// workspace, with the shared state objects over the fake platform.
class SettingsSheetTest : public ::testing::Test {
protected:
    // The order matters: the state objects come first, the context points at them, and the
    // navigator gets the context. The auto-lock is given the navigator key instead of a navigator,
    // so it can be made before one is mounted.
    void SetUp() override
    {
        theme = std::make_unique<ThemeState>(*platform.preferences);
        clipboard = std::make_unique<ClipboardClearState>(*platform.preferences);
        autoLock = std::make_unique<AutoLockState>(*platform.preferences, &appNavigatorKey());
        context.themeState = theme.get();
        context.clipboardClearState = clipboard.get();
        context.autoLockState = autoLock.get();
        window.resize(1500, 900);
        stack = new QStackedWidget(&window);
        // The stack is in no layout, so it does not follow the window by itself. Tests that change
        // the window's size set the stack's size too where the screen below matters.
        stack->resize(window.size());
        navigator = std::make_shared<RouteNavigator>(stack, &context);
        appNavigatorKey().mount(navigator);
        workspace = new QWidget;
        navigator->push(workspace, QStringLiteral("/workspace"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // A test may end with its sheet open. It is deleted here, while the navigator, the
        // workspace and the state objects it works with still exist.
        if (SettingsSheet* sheet = SettingsSheet::current())
            delete sheet;
        // Done while the navigator is still mounted, as the auto-lock reaches the routes through
        // that key.
        autoLock->disposeAutoLock();
        appNavigatorKey().unmount();
        // One short run of the event loop for whatever the steps above have put off, before the
        // members are destroyed.
        QTest::qWait(10);
    }

    // Opens over `workspace`, which has to be the screen on top. A test that replaces the routes
    // must point it at the new screen before calling this again.
    SettingsSheet* openSheet()
    {
        SettingsSheet* sheet = SettingsSheet::openOver(workspace);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }));
        return sheet;
    }
    // Finds a tile by object name, for example "settingsEntry:外观". The result is null for an
    // unknown title, and callers use it unchecked, so a renamed entry ends in a crash here, not in
    // a failed check.
    static SettingsEntryTile* tile(SettingsSheet* sheet, const QString& title)
    {
        return sheet->findChild<SettingsEntryTile*>(QStringLiteral("settingsEntry:") + title);
    }
    // A sheet that still exists but is hidden counts as not shown, so this turns false before the
    // object is destroyed.
    static bool sheetShown()
    {
        const SettingsSheet* sheet = SettingsSheet::current();
        return sheet && sheet->isVisible();
    }

    // Members are destroyed from the last to the first. The platform comes first because the state
    // objects refer to its preferences, and the window comes after the context so that its pages
    // are gone before what they point to.
    fakes::FakePlatform platform;
    std::unique_ptr<ThemeState> theme;
    std::unique_ptr<ClipboardClearState> clipboard;
    std::unique_ptr<AutoLockState> autoLock;
    AppContext context;
    QWidget window;
    QStackedWidget* stack = nullptr;
    std::shared_ptr<RouteNavigator> navigator;
    QWidget* workspace = nullptr;
};

// With 40 pixels covered, the bottom form is measured on what is left: 500 - 40 = 460, of which 92
// % is 423, so the sheet starts at 460 - 423 = 37 and ends where the covered part begins.
TEST(SettingsSheetPlacement, WideFromSixHundredElseAtTheBottom)
{
    struct Case {
        QSize available;
        bool wide;
        QRect rect;
    };
    // The wide form keeps 32 pixels free on each side until a limit applies: 700 - 64 = 636 wide
    // and 500 - 64 = 436 high. Past the limits it is centred: (1500 - 672) / 2 = 414 and (900 -
    // 760) / 2 = 70. The bottom form takes the full width and ends at the bottom edge: 800 - 640 =
    // 160.
    const Case cases[] = {
        {{599, 800}, false, {0, 160, 599, 640}},  // 92 % of 800 is over 640
        {{599, 500}, false, {0, 40, 599, 460}},  // 92 % of 500
        {{600, 900}, true, {32, 70, 536, 760}},  // at most 760 high
        {{700, 500}, true, {32, 32, 636, 436}},  {{1500, 900}, true, {414, 70, 672, 760}},  // at most 672 wide
    };
    for (const Case& c : cases) {
        const SheetPlacement placement = settingsSheetPlacement(c.available);
        EXPECT_EQ(placement.wide, c.wide) << c.available.width();
        EXPECT_EQ(placement.rect, c.rect) << c.available.width() << "x" << c.available.height();
    }
    // The bottom form keeps clear of what covers the window's bottom.
    EXPECT_EQ(settingsSheetPlacement({400, 500}, 40).rect, QRect(0, 37, 400, 423));
}

TEST_F(SettingsSheetTest, BackGoesWithinTheSheetAndEveryOpeningStartsOnTheHomePage)
{
    SettingsSheet* sheet = openSheet();
    EXPECT_EQ(sheet->card()->geometry(), settingsSheetPlacement(window.size()).rect);
    ASSERT_EQ(sheet->findChildren<SettingsEntryTile*>().size(), 5);
    // Compared again after going back and after closing: the sheet's pages must not end up on the
    // application's own route stack.
    const int routes = navigator->depth();

    tile(sheet, QStringLiteral("外观"))->tap();
    // The home page counts, so one opened entry makes a depth of 2.
    ASSERT_EQ(sheet->pages()->depth(), 2);
    EXPECT_NE(qobject_cast<AppearanceSettingsPage*>(sheet->pages()->top()), nullptr);
    // The page's own back button pops the sheet's stack, not the application's.
    auto* frame = sheet->pages()->top()->findChild<PageFrame*>();
    ASSERT_TRUE(frame && frame->topBar());
    frame->topBar()->backButton()->click();
    EXPECT_EQ(sheet->pages()->depth(), 1);
    EXPECT_EQ(navigator->depth(), routes);
    EXPECT_TRUE(sheet->isVisible());

    // Escape is a back request: a page first, then the sheet.
    tile(sheet, QStringLiteral("关于"))->tap();
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet->pages()->depth(), 1);
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Closing may take some turns of the event loop. The pointer must not be used after this, as
    // the sheet may be gone; openSheet() below supplies a new one.
    EXPECT_TRUE(QTest::qWaitFor([] { return !sheetShown(); }));

    // The close button closes from a nested page; the next opening is fresh.
    sheet = openSheet();
    tile(sheet, QStringLiteral("系统"))->tap();
    ASSERT_EQ(sheet->pages()->depth(), 2);
    sheet->header()->closeButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([] { return !sheetShown(); }));
    sheet = openSheet();
    EXPECT_EQ(sheet->pages()->depth(), 1);
    EXPECT_NE(qobject_cast<SettingsHome*>(sheet->pages()->top()), nullptr);
    EXPECT_EQ(navigator->depth(), routes);
}

TEST_F(SettingsSheetTest, NarrowWindowsGetTheBottomSheetWithSquareBottomCorners)
{
    window.resize(500, 800);
    stack->resize(window.size());
    SettingsSheet* sheet = openSheet();
    // 92 % of 800 is 736, which the limit cuts to 640, leaving 800 - 640 = 160 above the sheet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->card()->geometry() == QRect(0, 160, 500, 640); }))
        << sheet->card()->geometry().width() << "x" << sheet->card()->geometry().height();
    EXPECT_FALSE(sheet->isWide());
    // The sheet is still open, so it has to follow the window from the bottom form to the wide one
    // by itself.
    window.resize(1500, 900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->isWide(); }));
}

TEST_F(SettingsSheetTest, TheSheetGoesWithTheRouteUnderIt)
{
    // Three ways in which the route under the sheet can go: the lock clears it, a sign-out clears
    // it, or another screen takes its place. The actions are stored as functions because each must
    // run while a sheet is open.
    struct Case {
        const char* what;
        std::function<void()> replaceRoutes;
    };
    const Case cases[] = {
        // The lock acts only on an open vault.
        {"auto-lock",
         [this] {
             // The vault is opened inside the action, right before the lock; without an open vault
             // the call would do nothing and the sheet would stay.
             VaultRecord vault;
             vault.id = 1;
             OpenVault::set(
                 std::make_shared<VaultKeyService>(QStringLiteral("Vault-密码-1!"),
                                                   QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=")),
                 vault, QStringLiteral("session-1"));
             autoLock->lockAndShowVaultGate();
         }},
        {"sign-out", [this] { navigator->navigateAndClear(kLoginRoute); }},
        {"replaced", [this] { navigator->replaceTop(new QWidget); }},
    };
    for (const Case& c : cases) {
        SettingsSheet* sheet = openSheet();
        // Leaves a nested page open, so the whole sheet has to go and not just its top page.
        tile(sheet, QStringLiteral("外观"))->tap();
        // QPointer turns null when the object is destroyed, so the destruction can be watched
        // without touching a dangling pointer.
        const QPointer<SettingsSheet> guard(sheet);
        c.replaceRoutes();
        // At once, not on a later turn of the event loop: no settings page over the gate.
        EXPECT_FALSE(sheetShown()) << c.what;
        // Hiding has to happen at once, but the destruction may follow later, hence the wait for
        // this part alone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); })) << c.what;
        // The old workspace went with its route. The next round opens its sheet over this one.
        workspace = new QWidget;
        navigator->clearAndShow(workspace, QStringLiteral("/workspace"));
    }
}

TEST_F(SettingsSheetTest, SigningOutFromTheUserPageLeavesTheSignInPageAlone)
{
    // Puts a second route on the stack, so the check below tells clearing everything apart from
    // replacing just the top. `workspace` has to follow, as the sheet opens over the screen on
    // top.
    navigator->push(new QWidget, QStringLiteral("/below"));
    workspace = navigator->top();
    SettingsSheet* sheet = openSheet();
    tile(sheet, QStringLiteral("用户"))->tap();
    SettingsRow* row = findSettingsRow(sheet->pages()->top(), QStringLiteral("注销退出"));
    ASSERT_NE(row, nullptr);
    row->click();
    // The whole list is compared: neither older route may be left, and the sign-in page must be
    // there exactly once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->routeNames() == QStringList{kLoginRoute}; }))
        << navigator->routeNames().join(u'|').toStdString();
    EXPECT_FALSE(sheetShown());
}

TEST_F(SettingsSheetTest, OptionsApplyAtOnceAndOutliveARestartOfTheStateObjects)
{
    // The pages need just the context for this test, so they are built without a sheet or a
    // navigator entry.
    AppearanceSettingsPage appearance(&context);
    VaultSettingsOptions noBiometrics;
    noBiometrics.showBiometrics = false;
    VaultSettingsPage vault(&context, noBiometrics);
    // With the option off the row is absent, not merely disabled, so the search returns null.
    EXPECT_EQ(findSettingsRow(&vault, QStringLiteral("生物识别管理")), nullptr);
    ASSERT_EQ(appearance.themeChooser()->count(), 3);
    ASSERT_EQ(vault.timeoutChooser()->count(), 7);
    ASSERT_EQ(vault.clipboardChooser()->count(), 4);
    EXPECT_EQ(vault.timeoutChooser()->itemText(6), QStringLiteral("重启时"));
    EXPECT_EQ(vault.clipboardChooser()->itemText(1), QStringLiteral("10秒"));

    // A combo box sends activated() for a choice made by the user, not for an index set by code,
    // so the signal is sent by hand. The state is checked directly after it: option 2 is dark, 3
    // is one hour and 1 is ten seconds.
    emit appearance.themeChooser()->activated(2);
    emit vault.timeoutChooser()->activated(3);
    emit vault.clipboardChooser()->activated(1);
    EXPECT_EQ(theme->themeMode(), AppThemeMode::dark);
    EXPECT_EQ(autoLock->sessionTimeout(), SessionTimeoutOption::oneHour);
    EXPECT_EQ(clipboard->clipboardClearOption(), ClipboardClearOption::tenSeconds);
    // The states change at once but the writes finish later. Without this wait the second set of
    // objects could read the preferences before the choices are in them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.preferences->entries().size() >= 3; }));

    // A restart: new state objects over the same preferences.
    ThemeState theme2(*platform.preferences);
    ClipboardClearState clipboard2(*platform.preferences);
    AutoLockState autoLock2(*platform.preferences, &appNavigatorKey());
    // The new objects start with their defaults and read the stored values afterwards, so the
    // three are polled together.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return theme2.themeMode() == AppThemeMode::dark && autoLock2.sessionTimeout() == SessionTimeoutOption::oneHour
               && clipboard2.clipboardClearOption() == ClipboardClearOption::tenSeconds;
    }));
    // TearDown disposes of the fixture's auto-lock; this second one has to be stopped here, before
    // it goes out of scope.
    autoLock2.disposeAutoLock();

    // A change elsewhere shows on the page that is open.
    autoLock->setSessionTimeout(SessionTimeoutOption::never);
    // "Never" is option 5, right before the "on restart" option 6 checked above. The choosers
    // follow the state objects even when the change did not come from the page.
    EXPECT_EQ(vault.timeoutChooser()->currentIndex(), 5);
    theme->setThemeMode(AppThemeMode::light);
    EXPECT_EQ(appearance.themeChooser()->currentIndex(), 1);
}

TEST_F(SettingsSheetTest, ImportAndExportRowsSayWhenNoFlowIsThere)
{
    VaultSettingsOptions noBiometrics;
    noBiometrics.showBiometrics = false;
    // Neither the fixture's context nor these options are given an import or export flow, which is
    // the case being tested.
    VaultSettingsPage page(&context, noBiometrics);
    SnackRecorder snacks;
    findSettingsRow(&page, QStringLiteral("导出密码库"))->click();
    EXPECT_TRUE(snacks.waitFor(QStringLiteral("导出功能暂不可用")));
    snacks.skip();
    findSettingsRow(&page, QStringLiteral("导入项目"))->click();
    EXPECT_TRUE(snacks.waitFor(QStringLiteral("导入功能暂不可用")));
}

TEST_F(SettingsSheetTest, WithoutAnOpenVaultTheBiometricRowOnlySaysSo)
{
    // The open vault is static state that outlives a single test, so it is closed here whatever
    // ran before.
    OpenVault::clear();
    VaultSettingsOptions withBiometrics;
    withBiometrics.showBiometrics = true;
    SettingsSheet* sheet = openSheet();
    auto* page = new VaultSettingsPage(&context, withBiometrics);
    // On the sheet's own stack a wrongly opened biometric page would become the top, which the
    // last check would notice.
    pushPage(sheet->pages(), page);
    SnackRecorder snacks;
    findSettingsRow(page, QStringLiteral("生物识别管理"))->click();
    EXPECT_TRUE(snacks.waitFor(QStringLiteral("请先登录保险库")));
    EXPECT_EQ(sheet->pages()->top(), page);
}

// The system page against the XDG registrar in a configuration folder of its own.
class AutoStartPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The variable belongs to the whole process, so the old value is kept for TearDown.
        previousHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        // Made after the variable is set, so its entry path falls inside the temporary folder. The
        // second argument is the program path to register; no such program has to exist for the
        // tests.
        registrar = std::make_shared<XdgAutoStartRegistrar>(QString(), QStringLiteral("/opt/tamsora/tamsora"));
        setAutoStartRegistrar(registrar);
    }
    void TearDown() override
    {
        setAutoStartRegistrar(nullptr);
        // If the variable was not set before, this leaves it empty, which the XDG rules treat like
        // unset.
        qputenv("XDG_CONFIG_HOME", previousHome);
    }
    // Looks at the disk instead of asking the registrar, so what the page reports is checked
    // against the actual file.
    bool entryExists() const { return QFile::exists(registrar->entryPath()); }
    // The switch does not exist until loading ends, so both conditions are needed. A change makes
    // the page load again, which is why tests call this after a click too before they touch
    // toggle().
    static bool loaded(AutoStartPage& page)
    {
        return QTest::qWaitFor([&] { return !page.isLoading() && page.toggle(); });
    }

    QTemporaryDir home;
    QByteArray previousHome;
    fakes::FakePlatform platform;
    std::shared_ptr<XdgAutoStartRegistrar> registrar;
};

TEST_F(AutoStartPageTest, BeforeAnyChoiceTheSwitchShowsWhetherAnEntryReallyExists)
{
    // Makes sure that the tests work in the temporary folder and not on the real autostart entry
    // of whoever runs them.
    EXPECT_TRUE(registrar->entryPath().startsWith(home.path()));
    {
        AutoStartPage page;
        ASSERT_TRUE(loaded(page));
        EXPECT_FALSE(page.toggle()->isChecked());
    }
    // Registers the entry without going through a page, so no choice is stored and the next page
    // has just the entry itself to go by.
    ASSERT_TRUE(await(registrar->enable()).isDone());
    {
        AutoStartPage page;
        ASSERT_TRUE(loaded(page));
        EXPECT_TRUE(page.toggle()->isChecked());
    }
    // A stored choice wins over what is registered.
    platform.preferences->setEntry(QString::fromLatin1(kAutoStartEnabledKey), false);
    AutoStartPage page;
    ASSERT_TRUE(loaded(page));
    // The entry made above is still there, so "off" can come only from the stored choice.
    EXPECT_FALSE(page.toggle()->isChecked());
}

TEST_F(AutoStartPageTest, TheSwitchMovesOnlyOnceTheChoiceIsStoredAndApplied)
{
    SnackRecorder snacks;
    AutoStartPage page;
    ASSERT_TRUE(loaded(page));
    ASSERT_FALSE(page.toggle()->isChecked());

    page.toggle()->click();
    // The message marks the end of the whole change. The page then loads again, so the switch is
    // read after another wait.
    ASSERT_TRUE(snacks.waitFor(QStringLiteral("开机自动启动已启用")));
    ASSERT_TRUE(loaded(page));
    EXPECT_TRUE(page.toggle()->isChecked());
    EXPECT_TRUE(entryExists());
    // Three things must agree after the click: the switch, the entry on disk and the stored
    // choice.
    EXPECT_EQ(platform.preferences->entry(QString::fromLatin1(kAutoStartEnabledKey)), QVariant(true));

    snacks.skip();
    page.toggle()->click();
    ASSERT_TRUE(snacks.waitFor(QStringLiteral("开机自动启动已禁用")));
    ASSERT_TRUE(loaded(page));
    EXPECT_FALSE(page.toggle()->isChecked());
    EXPECT_FALSE(entryExists());

    // The system refuses (the autostart folder cannot be made): the switch stays off and the
    // stored choice stays what is registered.
    ASSERT_TRUE(QDir(home.filePath(QStringLiteral("autostart"))).removeRecursively());
    // An ordinary file now has the name the folder needs, so the folder cannot be created. Unlike
    // missing write permission, this also stops a process running as root.
    QFile blocker(home.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    snacks.skip();
    page.toggle()->click();
    ASSERT_TRUE(snacks.waitFor(QStringLiteral("保存设置失败，请重试")));
    ASSERT_TRUE(loaded(page));
    EXPECT_FALSE(page.toggle()->isChecked());
    // The value is the one stored by switching off before. The "true" of the failed attempt must
    // not remain, or the next page would show the switch on with no entry behind it.
    EXPECT_EQ(platform.preferences->entry(QString::fromLatin1(kAutoStartEnabledKey)), QVariant(false));
}

// The biometric pages over the platform fakes.
class BiometricPagesTest : public SettingsSheetTest {
protected:
    // Any fixed id would do; it becomes part of the preference keys that the tests read through
    // perVaultKey().
    static constexpr qint64 kVaultId = 4242;

    // A template because it serves both biometric pages and asks nothing of them but isLoading().
    template <class Page>
    static bool loaded(Page* page)
    {
        return QTest::qWaitFor([&] { return !page->isLoading(); });
    }
    // The page has to be on a sheet's stack, since it opens the settings page on top of itself. It
    // is returned loaded, so its rows and status can be read at once.
    BiometricManagementPage* openManagement()
    {
        SettingsSheet* sheet = openSheet();
        auto* page = new BiometricManagementPage(kVaultId);
        pushPage(sheet->pages(), page);
        EXPECT_TRUE(loaded(page));
        return page;
    }
    // Null when no sheet is open or another page is on top. That makes it usable both to fetch the
    // page after a click and to check that it is still there.
    static BiometricSettingsPage* topSettingsPage()
    {
        SettingsSheet* sheet = SettingsSheet::current();
        return sheet ? qobject_cast<BiometricSettingsPage*>(sheet->pages()->top()) : nullptr;
    }
    // Lets a test set or read the stored biometric state without going through a page.
    BiometricUnlock biometrics;
};

TEST_F(BiometricPagesTest, SwitchingOnClosesTheSettingsPageAndTheStatusReadsEnabled)
{
    // Set before the pages open, because they ask the authenticator while they load.
    platform.authenticator->setCanCheckBiometrics(true);
    platform.authenticator->setDeviceSupported(true);
    SnackRecorder snacks;
    BiometricManagementPage* management = openManagement();
    EXPECT_FALSE(management->isEnabled());
    EXPECT_EQ(management->statusText(), QStringLiteral("生物识别未启用"));

    findSettingsRow(management, QStringLiteral("启用生物识别"))->click();
    BiometricSettingsPage* settings = topSettingsPage();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(loaded(settings));
    ASSERT_TRUE(settings->isSupported());
    settings->toggle()->click();
    ASSERT_TRUE(snacks.waitFor(QStringLiteral("已启用生物识别解锁")));
    // A successful switch closes the settings page by itself. `settings` must not be used from
    // here on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SettingsSheet::current()->pages()->top() == management; }));
    // Being on top again is not enough: the management page reads its status anew after the other
    // one closes, so the new value needs its own wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !management->isLoading() && management->isEnabled(); }));
    // The literal text is compared, so a change in the stored spelling shows up here; values saved
    // earlier would no longer match it.
    EXPECT_EQ(platform.preferences->entry(perVaultKey(QStringLiteral("biometric_type"), kVaultId)),
              QVariant(QStringLiteral("BiometricType.strong")));

    // The test only reports the prompt's answer.
    platform.authenticator->setAnswer(false);
    snacks.skip();
    findSettingsRow(management, QStringLiteral("测试生物识别"))->click();
    EXPECT_TRUE(snacks.waitFor(QStringLiteral("生物识别验证失败")));
    platform.authenticator->setAnswer(true);
    snacks.skip();
    findSettingsRow(management, QStringLiteral("测试生物识别"))->click();
    EXPECT_TRUE(snacks.waitFor(QStringLiteral("生物识别验证成功")));
}

TEST_F(BiometricPagesTest, ASwitchThatWasNotStoredSaysSoAndStaysOff)
{
    platform.authenticator->setCanCheckBiometrics(true);
    platform.authenticator->setDeviceSupported(true);
    SnackRecorder snacks;
    BiometricManagementPage* management = openManagement();
    findSettingsRow(management, QStringLiteral("启用生物识别"))->click();
    BiometricSettingsPage* settings = topSettingsPage();
    ASSERT_TRUE(settings && loaded(settings) && settings->toggle());
    // Switched on only after the page has loaded, so the write that fails is the one made by the
    // switch.
    platform.preferences->setFailWrites(true);
    settings->toggle()->click();
    ASSERT_TRUE(snacks.waitFor(QStringLiteral("启用生物识别解锁失败")));
    // The page loads again after the failure, so toggle() is asked for anew instead of keeping a
    // pointer from before the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->isLoading() && settings->toggle(); }));
    EXPECT_FALSE(settings->toggle()->isChecked());
    // After a success the page closes; after a failure it has to stay open for another try.
    EXPECT_EQ(topSettingsPage(), settings);
}

TEST_F(BiometricPagesTest, AnUnsupportedDeviceShowsThePanelWhoseBackChangesNothing)
{
    platform.authenticator->setCanCheckBiometrics(false);
    BiometricManagementPage* management = openManagement();
    findSettingsRow(management, QStringLiteral("启用生物识别"))->click();
    BiometricSettingsPage* settings = topSettingsPage();
    ASSERT_TRUE(settings && loaded(settings));
    EXPECT_FALSE(settings->isSupported());
    auto* panel = settings->findChild<MessagePanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("设备不支持生物识别"));
    // action() gives a plain widget, so it is cast to press it. Here it is the way back to the
    // management page.
    qobject_cast<QAbstractButton*>(panel->action())->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return SettingsSheet::current()->pages()->top() == management; }));
    EXPECT_FALSE(management->isEnabled());
}

TEST_F(BiometricPagesTest, SwitchingOffAsksFirstAndCancellingChangesNothing)
{
    // Switched on directly in storage before the page opens, so that it loads as enabled and has
    // the row for switching off.
    ASSERT_TRUE(await(biometrics.saveBiometricType(kVaultId)));
    SnackRecorder snacks;
    BiometricManagementPage* management = openManagement();
    ASSERT_TRUE(management->isEnabled());

    // Cancelling goes first: the row must still be there for the second round, which really
    // switches biometrics off.
    for (const bool confirm : {false, true}) {
        findSettingsRow(management, QStringLiteral("关闭生物识别"))->click();
        ConfirmDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // The cancelled dialog may still exist, hidden, in the second round. Taking just a
            // visible one avoids pressing a button of the old dialog.
            for (ConfirmDialog* shown : window.findChildren<ConfirmDialog*>())
                if (shown->isVisible())
                    dialog = shown;
            return dialog != nullptr;
        }));
        (confirm ? dialog->yesButton() : dialog->noButton())->click();
        if (!confirm) {
            EXPECT_TRUE(management->isEnabled());
        }
    }
    // Waits for the end of the change; the page and the stored state are then checked separately,
    // as each could be wrong on its own.
    ASSERT_TRUE(snacks.waitFor(QStringLiteral("生物识别已关闭")));
    EXPECT_FALSE(management->isEnabled());
    EXPECT_FALSE(await(biometrics.isBiometricEnabled(kVaultId)));
    EXPECT_EQ(platform.preferences->entry(perVaultKey(QStringLiteral("is_first_login"), kVaultId)), QVariant(false));
}

}  // namespace

namespace {

// Pictures of the sheet and each of its pages at 500 and 1500 wide in both themes, to look
// at: TAMSORA_SETTINGS_SHOTS=<folder> saves them there; without it they are still laid out.
TEST_F(SettingsSheetTest, PicturesOfEveryPageAtBothWidthsInBothThemes)
{
    const QString folder = themedPicturesFolder("TAMSORA_SETTINGS_SHOTS");
    const auto save = [&](const QString& name) {
        // Gives the event loop time for layout and painting after each page change, which is why
        // callers save without waiting themselves.
        QTest::qWait(30);
        // grab() draws the window together with its child widgets, so the picture shows the sheet
        // with the workspace behind it.
        const QPixmap shot = window.grab();
        EXPECT_FALSE(shot.isNull());
        if (!folder.isEmpty()) {
            EXPECT_TRUE(shot.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
        }
    };
    // The device rows are filled by hand, as there is no service here. The login time is set
    // relative to the real clock, so the row reads two hours ago in every run.
    UserDeviceInfo thisOne = UserDeviceInfo::fromUpdates([](UserDeviceInfoBuilder& b) {
        b.setId(1)
            .setDeviceName(QStringLiteral("Linux workstation"))
            .setDeviceId(QStringLiteral("a"))
            .setReqIp(QStringLiteral("10.0.0.2"))
            .setIsActive(1)
            .setVerifyStatus(1)
            .setCreatedAt(QDateTime::currentSecsSinceEpoch() - 7200)
            .setUpdatedAt(0);
    });
    // The opposite of the first device: inactive, without an address and three days old. The tags
    // in its name would show as bold text if a label took the name for rich text.
    UserDeviceInfo other = UserDeviceInfo::fromUpdates([](UserDeviceInfoBuilder& b) {
        b.setId(2)
            .setDeviceName(QStringLiteral("Windows 11 <b>PC</b>"))
            .setDeviceId(QStringLiteral("b"))
            .setReqIp(QString())
            .setIsActive(0)
            .setVerifyStatus(1)
            .setCreatedAt(QDateTime::currentSecsSinceEpoch() - 3 * 86400)
            .setUpdatedAt(0);
    });
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setTheme(brightness, std::nullopt);
        for (const int width : {500, 1500}) {
            window.resize(width, 900);
            stack->resize(window.size());
            // Ends each file name, for example "500-" followed by the theme's name, so the four
            // rounds do not overwrite one another.
            const QString tag = QString::number(width) + QStringLiteral("-") + themeName(brightness);
            SettingsSheet* sheet = openSheet();
            save(QStringLiteral("home-") + tag);
            const QStringList titles{QStringLiteral("用户"), QStringLiteral("密码库"), QStringLiteral("外观"),
                                     QStringLiteral("系统"), QStringLiteral("关于")};
            for (const QString& title : titles) {
                tile(sheet, title)->tap();
                // Of the five entries this is the one that is waited for. For the other pages the
                // cast gives null and the block is skipped.
                if (auto* page = qobject_cast<AutoStartPage*>(sheet->pages()->top())) {
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
                }
                // The file is named after the page's object name, so pages with the same name
                // would overwrite each other's picture. It has to be saved before back() takes the
                // page away.
                save(sheet->pages()->top()->objectName() + QStringLiteral("-") + tag);
                sheet->back();
            }
            pushPage(sheet->pages(), new ChangePasswordPage);
            save(QStringLiteral("ChangePasswordPage-") + tag);
            sheet->back();
            // A plain widget stands in for the devices page, which would need the service to have
            // rows to show.
            auto* rows = new QWidget;
            auto* column = new QVBoxLayout(rows);
            column->addWidget(new LoginDeviceRow(thisOne, true, true));
            column->addWidget(new LoginDeviceRow(other, false, true));
            column->addStretch(1);
            pushPage(sheet->pages(), rows);
            save(QStringLiteral("LoginDeviceRows-") + tag);
            sheet->back();
            // Must come before both biometric pages are built. On an unsupported device the first
            // would show a message panel instead of the switch.
            platform.authenticator->setCanCheckBiometrics(true);
            platform.authenticator->setDeviceSupported(true);
            auto* biometric = new BiometricSettingsPage(7);
            pushPage(sheet->pages(), biometric);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !biometric->isLoading(); }));
            save(QStringLiteral("BiometricSettingsPage-") + tag);
            sheet->back();
            auto* management = new BiometricManagementPage(7);
            pushPage(sheet->pages(), management);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !management->isLoading(); }));
            save(QStringLiteral("BiometricManagementPage-") + tag);
            sheet->back();
            {
                auto* dialog = new DeleteVaultDialog(workspace, &context);
                dialog->open();
                save(QStringLiteral("DeleteVaultDialog-") + tag);
                // Deleted right after its picture, so that it is gone before the sheet closes and
                // the window takes its next size.
                delete dialog;
            }
            sheet->closeSheet();
            // The next round opens a sheet for another size or theme, so this one has to be gone
            // from the screen first.
            ASSERT_TRUE(QTest::qWaitFor([] { return !sheetShown(); }));
        }
    }
    // The theme is shared by the whole process, so later tests would otherwise run in the dark
    // one.
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

}  // namespace
