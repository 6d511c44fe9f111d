// The vault gate against the stand-in service: creating a vault through the form and
// unlocking it, a wrong master password, a service that cannot be reached during the unlock,
// a failed vault-list fetch, and the create form's checks.
#include "../core/VaultCoreFixture.h"
#include "ThemePictures.h"
#include "ToastRecording.h"

#include "core/biometric/BiometricUnlock.h"
#include "core/state/VaultListState.h"
#include "shell/design/AppTheme.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/Panels.h"
#include "shell/design/TextField.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"
#include "vault_ui/gate/CreateVaultForm.h"
#include "vault_ui/gate/VaultGateParts.h"
#include "vault_ui/gate/VaultGateScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using namespace tamsora;
using namespace tamsora::test;
using Json = nlohmann::ordered_json;

namespace {

class VaultGateTest : public VaultCoreTest {
protected:
    void SetUp() override
    {
        VaultCoreTest::SetUp();
        if (HasFatalFailure())
            return;
        // This machine offers no biometrics unless a test says otherwise.
        platform->authenticator->setCanCheckBiometrics(false);
        recordToasts(toasts);
    }

    void TearDown() override
    {
        gate.reset();
        stopRecordingToasts();
        VaultCoreTest::TearDown();
    }

    VaultGateScreen* openGate()
    {
        gate = std::make_unique<VaultGateScreen>(&app->context);
        gate->resize(700, 900);
        gate->show();
        return gate.get();
    }

    // A machine with a fingerprint enrolled, so that a first unlock offers the enrolment.
    void offerBiometrics()
    {
        platform->authenticator->setCanCheckBiometrics(true);
        platform->authenticator->setDeviceSupported(true);
        platform->authenticator->setEnrolled({BiometricType::fingerprint});
    }

    bool waitForPage(VaultGateScreen::Page page)
    {
        return waitFor([&] { return gate->page() == page; });
    }
    bool waitForToast(const QString& message)
    {
        return waitFor([&] { return toasts.contains(message); });
    }

    void fillCreateForm(const QString& name, const QString& password, const QString& confirmation)
    {
        CreateVaultForm* form = gate->createForm();
        form->nameField()->setText(name);
        form->passwordField()->setText(password);
        form->confirmationField()->setText(confirmation);
    }

    void typeUnlockPassword(const QString& password)
    {
        remember(password.trimmed());
        gate->unlockPasswordField()->setText(password);
    }

    // The open question dialog of the gate, once it shows.
    QDialog* waitForDialog(const QString& title)
    {
        QDialog* found = nullptr;
        waitFor([&] {
            for (QDialog* dialog : gate->findChildren<QDialog*>())
                if (dialog->isVisible() && dialog->windowTitle() == title)
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
    static QPushButton* buttonOf(QDialog* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    std::unique_ptr<VaultGateScreen> gate;
    QStringList toasts;
};

const QString kMasterPassword = QStringLiteral("Gate#Pass2024");

TEST_F(VaultGateTest, AVaultCreatedThroughTheFormIsPreselectedAndUnlocksWithATrimmedPassword)
{
    signUp();
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::create));
    // An empty account has nothing to go back to.
    EXPECT_FALSE(gate->createForm()->backButton()->isVisible());

    remember(kMasterPassword);
    fillCreateForm(QStringLiteral("  家庭  "), kMasterPassword, kMasterPassword);
    gate->createForm()->createButton()->click();
    EXPECT_TRUE(gate->isCreating());
    EXPECT_EQ(gate->createForm()->createButton()->text(), QStringLiteral("创建中..."));
    ASSERT_TRUE(waitForToast(QStringLiteral("创建成功"))) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));
    EXPECT_FALSE(gate->isCreating());
    EXPECT_TRUE(gate->createForm()->nameField()->text().isEmpty());
    EXPECT_TRUE(gate->createForm()->passwordField()->text().isEmpty());
    ASSERT_TRUE(gate->selectedVault());
    EXPECT_EQ(gate->selectedVault()->name, QStringLiteral("家庭"));
    EXPECT_EQ(gate->selectedVault()->icon, QStringLiteral("account_balance"));
    EXPECT_EQ(gate->vaultChooser()->currentText(), QStringLiteral("家庭"));

    typeUnlockPassword(QStringLiteral("  ") + kMasterPassword + QStringLiteral(" "));
    gate->unlockButton()->click();
    EXPECT_TRUE(gate->isUnlocking());
    EXPECT_EQ(gate->unlockButton()->text(), QStringLiteral("登录中..."));
    EXPECT_FALSE(gate->unlockButton()->isEnabled());
    EXPECT_TRUE(gate->verifyingNotice()->isVisible());
    // A second Enter while the first unlock runs starts nothing.
    Q_EMIT gate->unlockPasswordField()->submitted(gate->unlockPasswordField()->text());
    ASSERT_TRUE(waitFor([&] { return app->navigator->workspaceReplacements > 0; }));
    QTest::qWait(100);
    EXPECT_EQ(app->navigator->workspaceReplacements, 1);
    EXPECT_TRUE(toasts.contains(QStringLiteral("验证通过，登录成功！")));
    EXPECT_TRUE(OpenVault::isOpen());
    EXPECT_FALSE(gate->isUnlocking());
}

TEST_F(VaultGateTest, AWrongMasterPasswordSaysSoAndStaysOnTheGate)
{
    signUp();
    createVault(QStringLiteral("工作"), kMasterPassword);
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));

    gate->unlockButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("请输入主密码")));
    EXPECT_FALSE(gate->isUnlocking());

    typeUnlockPassword(QStringLiteral("Wrong#Pass2024"));
    gate->unlockButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("主密码错误")));
    ASSERT_TRUE(waitFor([&] { return !gate->isUnlocking(); }));
    EXPECT_EQ(gate->unlockButton()->text(), QStringLiteral("登录"));
    EXPECT_TRUE(gate->unlockButton()->isEnabled());
    EXPECT_EQ(app->navigator->workspaceReplacements, 0);
    EXPECT_FALSE(OpenVault::isOpen());
}

TEST_F(VaultGateTest, AnUnreachableServiceDuringTheUnlockIsNotReportedAsAWrongPassword)
{
    TAMSORA_NEEDS_STANDIN();
    signUp();
    createVault(QStringLiteral("工作"), kMasterPassword);
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/{x}/login/init"}, {"drop", true}}));

    typeUnlockPassword(kMasterPassword);
    gate->unlockButton()->click();
    const QString unreachable = vaultLoginFailureText(VaultLoginResult::serviceFailed);
    ASSERT_TRUE(waitForToast(unreachable)) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitFor([&] { return !gate->isUnlocking(); }));
    EXPECT_FALSE(toasts.contains(QStringLiteral("主密码错误")));
    EXPECT_EQ(app->navigator->workspaceReplacements, 0);

    // The same password opens the vault once the service answers again.
    ASSERT_TRUE(standin()->resetFailures());
    gate->unlockButton()->click();
    ASSERT_TRUE(waitFor([&] { return app->navigator->workspaceReplacements == 1; }));
}

TEST_F(VaultGateTest, AFailedListFetchOffersARetryInsteadOfTheCreateForm)
{
    TAMSORA_NEEDS_STANDIN();
    signUp();
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/list"}, {"status", 500}}));
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::loadError));
    EXPECT_TRUE(gate->logOutButton()->isVisible());

    // The account does have a vault; the retry finds it.
    ASSERT_TRUE(standin()->resetFailures());
    createVault(QStringLiteral("工作"), kMasterPassword);
    ASSERT_TRUE(standin()->fail({{"path", "/api/v1/vault/list"}, {"status", 500}}));
    // createVault above reloaded the list into the state; start from nothing again.
    await(app->vaultList->forgetAccountVaults());
    await(app->vaultList->loadVaults());
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::loadError));

    ASSERT_TRUE(standin()->resetFailures());
    gate->loadErrorPanel()->retryButton()->click();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));
    ASSERT_TRUE(gate->selectedVault());
    EXPECT_EQ(gate->selectedVault()->name, QStringLiteral("工作"));
}

TEST_F(VaultGateTest, TheCreateChecksRunInOrderAndSendNothing)
{
    signUp();
    createVault(QStringLiteral("工作"), kMasterPassword);
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));
    gate->createVaultLink()->click();
    ASSERT_EQ(gate->page(), VaultGateScreen::Page::create);
    EXPECT_TRUE(gate->createForm()->backButton()->isVisible());

    const QString missing = QStringLiteral("请输入保险库名称和主密码");
    const QString differs = QStringLiteral("两次输入的主密码不一致");
    const QString rule = QStringLiteral("主密码需8-24位，含大小写字母、数字和特殊符号");
    const QString taken = QStringLiteral("已存在同名保险库，请更换名称");
    const struct {
        QString name, password, confirmation, toast;
        int atFault;  // the field that takes the focus: name 0, password 1, confirmation 2
    } cases[] = {
        {QString(), kMasterPassword, kMasterPassword, missing, 0},
        {QStringLiteral("新库"), QStringLiteral("   "), QStringLiteral("   "), missing, 1},
        {QStringLiteral("新库"), kMasterPassword, QString(), missing, 2},
        // An empty name wins over a mismatch: the checks run in order.
        {QStringLiteral("  "), kMasterPassword, QStringLiteral("Other#Pass2024"), missing, 0},
        {QStringLiteral("新库"), kMasterPassword, QStringLiteral("Other#Pass2024"), differs, 2},
        {QStringLiteral("新库"), QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh"), rule, 1},
        {QStringLiteral("新库"), QStringLiteral("Ab1!"), QStringLiteral("Ab1!"), rule, 1},
        // 25 characters holding every class.
        {QStringLiteral("新库"), QStringLiteral("Abcdefghij1!Abcdefghij1!x"),
         QStringLiteral("Abcdefghij1!Abcdefghij1!x"), rule, 1},
        {QStringLiteral("新库"), QStringLiteral("Abcdefgh12"), QStringLiteral("Abcdefgh12"), rule, 1},
        {QStringLiteral(" 工作 "), kMasterPassword, kMasterPassword, taken, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.name + u'/' + c.password + u'/' + c.confirmation).toStdString());
        toasts.clear();
        toastOverlay().clear();
        fillCreateForm(c.name, c.password, c.confirmation);
        gate->createForm()->createButton()->click();
        ASSERT_TRUE(waitForToast(c.toast)) << toasts.join(u'|').toStdString();
        EXPECT_EQ(toasts, QStringList{c.toast});
        EXPECT_FALSE(gate->isCreating());
        // Nothing was sent and the inputs keep what was typed.
        EXPECT_EQ(app->vaultList->vaults().size(), 1);
        EXPECT_EQ(gate->createForm()->confirmationField()->text(), c.confirmation);
        EXPECT_EQ(gate->page(), VaultGateScreen::Page::create);
        // The focus is in the field at fault, with nothing selected to type over.
        CreateVaultForm* form = gate->createForm();
        AppTextField* fields[] = {form->nameField(), form->passwordField(), form->confirmationField()};
        EXPECT_EQ(gate->window()->focusWidget(), fields[c.atFault]->lineEdit());
        EXPECT_FALSE(fields[c.atFault]->lineEdit()->hasSelectedText());
    }

    // A name that differs only in letter case is another vault.
    toasts.clear();
    remember(kMasterPassword);
    createVault(QStringLiteral("Home"), kMasterPassword);
    fillCreateForm(QStringLiteral("home"), kMasterPassword, kMasterPassword);
    gate->createForm()->createButton()->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("创建成功"))) << toasts.join(u'|').toStdString();
    EXPECT_EQ(app->vaultList->vaults().size(), 3);
    EXPECT_EQ(gate->page(), VaultGateScreen::Page::unlock);
    // The unlock form that comes back takes the focus, not the sign-out icon of the bar.
    ASSERT_TRUE(waitFor([&] { return !gate->isCreating(); }));
    EXPECT_EQ(gate->window()->focusWidget(), gate->unlockPasswordField()->lineEdit());
}

// Which control holds the focus when the gate opens and after each unlock that fails: the
// master password, whether the unlock came from the button or from Return in the field.
TEST_F(VaultGateTest, TheMasterPasswordHoldsTheFocusOnOpenAndAfterAFailedUnlock)
{
    signUp();
    createVault(QStringLiteral("工作"), kMasterPassword);
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));
    QLineEdit* password = gate->unlockPasswordField()->lineEdit();
    ASSERT_TRUE(waitFor([&] { return gate->window()->focusWidget() == password; }));

    const struct {
        const char* name;
        QString typed;
        QString toast;
        bool byButton;
    } cases[] = {
        {"empty, button", QString(), QStringLiteral("请输入主密码"), true},
        {"wrong, button", QStringLiteral("Wrong#Pass2024"), QStringLiteral("主密码错误"), true},
        {"wrong, Return", QStringLiteral("Wrong#Pass2024"), QStringLiteral("主密码错误"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        typeUnlockPassword(c.typed);
        if (c.byButton) {
            // A keyboard press: the button holds the focus while it turns busy.
            gate->unlockButton()->setFocus();
            QTest::keyClick(gate->unlockButton(), Qt::Key_Space);
        } else {
            password->setFocus();
            QTest::keyClick(password, Qt::Key_Return);
        }
        if (gate->isUnlocking()) {
            // Busy, the button hands the focus to nobody (the next control would be the link).
            EXPECT_NE(gate->window()->focusWidget(), gate->createVaultLink());
        }
        ASSERT_TRUE(waitForToast(c.toast)) << toasts.join(u'|').toStdString();
        ASSERT_TRUE(waitFor([&] { return !gate->isUnlocking(); }));
        EXPECT_EQ(gate->window()->focusWidget(), password);
    }

    // The create form's first field takes the focus when it opens; back on the unlock form the
    // master password does again.
    gate->createVaultLink()->setFocus();
    QTest::keyClick(gate->createVaultLink(), Qt::Key_Space);
    ASSERT_EQ(gate->page(), VaultGateScreen::Page::create);
    EXPECT_EQ(gate->window()->focusWidget(), gate->createForm()->nameField()->lineEdit());
    gate->createForm()->backButton()->setFocus();
    QTest::keyClick(gate->createForm()->backButton(), Qt::Key_Space);
    ASSERT_EQ(gate->page(), VaultGateScreen::Page::unlock);
    EXPECT_EQ(gate->window()->focusWidget(), password);
    EXPECT_NE(gate->window()->focusWidget(), gate->logOutButton());
}

TEST_F(VaultGateTest, TheBiometricOfferAfterAFirstUnlockStoresOnlyWhenAccepted)
{
    offerBiometrics();
    signUp();
    const VaultRecord declined = createVault(QStringLiteral("工作"), kMasterPassword);
    const VaultRecord accepted = createVault(QStringLiteral("家庭"), kMasterPassword);
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));

    const struct {
        VaultRecord vault;
        QString answer;
        bool enabled;
    } cases[] = {{declined, QStringLiteral("稍后设置"), false}, {accepted, QStringLiteral("立即设置"), true}};
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // The fake hands its enrolled list over once (its co_return moves the member), so
        // it is set before every unlock.
        platform->authenticator->setEnrolled({BiometricType::fingerprint});
        gate->selectVault(c.vault);
        typeUnlockPassword(kMasterPassword);
        gate->unlockButton()->click();
        QDialog* offer = waitForDialog(QStringLiteral("设置生物识别"));
        ASSERT_NE(offer, nullptr) << toasts.join(u'|').toStdString();
        // The workspace waits for the answer.
        EXPECT_EQ(app->navigator->workspaceReplacements, opened);
        buttonOf(offer, c.answer)->click();
        ASSERT_TRUE(waitFor([&] { return app->navigator->workspaceReplacements == opened + 1; }));
        ++opened;
        ASSERT_TRUE(waitFor([&] { return !gate->isUnlocking(); }));
        // A declined offer comes again at the next unlock; an accepted one stores the
        // sealed password and the kind.
        EXPECT_EQ(await(BiometricUnlock().isFirstLogin(c.vault.id)), !c.enabled);
        EXPECT_EQ(await(BiometricUnlock().isBiometricEnabled(c.vault.id)), c.enabled);
        if (c.enabled) {
            EXPECT_TRUE(waitForToast(QStringLiteral("生物识别设置成功")));
        } else {
            EXPECT_FALSE(toasts.contains(QStringLiteral("生物识别设置成功")));
        }
        OpenVault::clear();
    }
}

TEST_F(VaultGateTest, TheBiometricOfferIsForTheVaultTheUnlockStartedWith)
{
    offerBiometrics();
    signUp();
    const VaultRecord unlocked = createVault(QStringLiteral("工作"), kMasterPassword);
    const VaultRecord other = createVault(QStringLiteral("家庭"), kMasterPassword);
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));

    gate->selectVault(unlocked);
    typeUnlockPassword(kMasterPassword);
    gate->unlockButton()->click();
    // The selection moves while the unlock talks to the service.
    ASSERT_TRUE(gate->isUnlocking());
    gate->selectVault(other);
    QDialog* offer = waitForDialog(QStringLiteral("设置生物识别"));
    ASSERT_NE(offer, nullptr) << toasts.join(u'|').toStdString();
    buttonOf(offer, QStringLiteral("立即设置"))->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("生物识别设置成功")));

    EXPECT_TRUE(await(BiometricUnlock().isBiometricEnabled(unlocked.id)));
    EXPECT_FALSE(await(BiometricUnlock().isFirstLogin(unlocked.id)));
    EXPECT_FALSE(await(BiometricUnlock().isBiometricEnabled(other.id)));
    EXPECT_TRUE(await(BiometricUnlock().isFirstLogin(other.id)));
}

TEST_F(VaultGateTest, TheAvatarPickerSetsTheKeyAndCancelLeavesIt)
{
    signUp();
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::create));
    CreateVaultForm* form = gate->createForm();
    EXPECT_TRUE(form->strengthLabel()->text().isEmpty());
    EXPECT_EQ(form->strengthMeter()->barWidth(), 20);
    form->passwordField()->setText(QStringLiteral("Abcdefgh1234567!"));
    EXPECT_EQ(form->strengthLabel()->text(), QStringLiteral("强"));
    EXPECT_EQ(form->strengthMeter()->barWidth(), 64);
    form->passwordField()->setText(QString());
    EXPECT_EQ(form->strengthLabel()->text(), QStringLiteral("弱"));

    form->nameField()->lineEdit()->setFocus();
    form->showAvatarPicker();
    ASSERT_TRUE(form->openPicker());
    // Inside the window, with the focus in its card.
    EXPECT_FALSE(form->openPicker()->isWindow());
    EXPECT_TRUE(form->openPicker()->card()->isAncestorOf(gate->window()->focusWidget()));
    form->openPicker()->cancelButton()->click();
    ASSERT_TRUE(waitFor([&] { return !form->openPicker(); }));
    EXPECT_EQ(form->avatarKey(), QStringLiteral("account_balance"));
    // The focus goes back where it was.
    EXPECT_EQ(gate->window()->focusWidget(), form->nameField()->lineEdit());

    form->showAvatarPicker();
    ASSERT_TRUE(form->openPicker());
    ASSERT_EQ(form->openPicker()->tiles().size(), 10);
    form->openPicker()->tiles().at(8)->click();
    ASSERT_TRUE(waitFor([&] { return !form->openPicker(); }));
    EXPECT_EQ(form->avatarKey(), QStringLiteral("badge"));
    EXPECT_EQ(form->avatar()->iconCode(), 0xE0C8u);
}

TEST_F(VaultGateTest, SigningOutAsksFirstThenShowsTheSignIn)
{
    signUp();
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::create));
    gate->logOutButton()->click();
    QDialog* confirm = waitForDialog(QStringLiteral("确认退出"));
    ASSERT_NE(confirm, nullptr);
    buttonOf(confirm, QStringLiteral("取消"))->click();
    QTest::qWait(50);
    EXPECT_TRUE(app->navigator->clearedTo.isEmpty());

    gate->logOutButton()->click();
    confirm = waitForDialog(QStringLiteral("确认退出"));
    ASSERT_NE(confirm, nullptr);
    buttonOf(confirm, QStringLiteral("退出登录"))->click();
    ASSERT_TRUE(waitFor([&] { return app->navigator->clearedTo == QStringList{QStringLiteral("/login")}; }));
}

TEST_F(VaultGateTest, ThePreselectionTakesTheLastVaultElseTheDefaultAndFollowsTheChooser)
{
    signUp();
    createVault(QStringLiteral("一"), kMasterPassword);
    const VaultRecord second = createVault(QStringLiteral("二"), kMasterPassword);
    ASSERT_TRUE(await(platform->secureStore->write(QStringLiteral("last_vault_id"), QString::number(second.id))));
    openGate();
    ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));
    ASSERT_TRUE(gate->selectedVault());
    EXPECT_EQ(gate->selectedVault()->id, second.id);
    EXPECT_EQ(gate->vaultChooser()->count(), 2);

    const int first = gate->vaultChooser()->findText(QStringLiteral("一"));
    ASSERT_GE(first, 0);
    gate->vaultChooser()->setCurrentIndex(first);
    Q_EMIT gate->vaultChooser()->activated(first);
    EXPECT_EQ(gate->selectedVault()->name, QStringLiteral("一"));
    ASSERT_TRUE(waitFor([&] { return await(readLastVaultId(platform->secureStore)) == gate->selectedVault()->id; }));
}

// Both forms at three widths in both themes; the pictures are written when
// TAMSORA_VAULT_GATE_SHOTS names a folder. Whatever the folder, nothing may stick out of the
// window.
TEST_F(VaultGateTest, BothFormsLayOutAtThreeWidthsInBothThemes)
{
    const QString folder = themedPicturesFolder("TAMSORA_VAULT_GATE_SHOTS");
    signUp();
    createVault(QStringLiteral("个人保险库"), kMasterPassword);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const int width : {500, 700, 1500}) {
            SCOPED_TRACE(width);
            openGate();
            gate->resize(width, 900);
            ASSERT_TRUE(waitForPage(VaultGateScreen::Page::unlock));
            const QString suffix = QStringLiteral("-%1-%2.png").arg(width).arg(themeName(brightness));
            QTest::qWait(50);
            for (const bool create : {false, true}) {
                if (create) {
                    gate->createVaultLink()->click();
                    gate->createForm()->passwordField()->setText(QStringLiteral("Abcdef12"));
                    QTest::qWait(400);
                }
                const QPixmap shot = gate->grab();
                ASSERT_FALSE(shot.isNull());
                if (!folder.isEmpty()) {
                    EXPECT_TRUE(
                        shot.save(folder + (create ? QStringLiteral("/create") : QStringLiteral("/unlock")) + suffix));
                }
                QWidget* form =
                    create ? static_cast<QWidget*>(gate->createForm()) : gate->unlockButton()->parentWidget();
                const QRect inWindow(form->mapTo(gate.get(), QPoint()), form->size());
                EXPECT_TRUE(gate->rect().contains(QRect(inWindow.left(), inWindow.top(), inWindow.width(), 1)))
                    << "form at " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width();
                EXPECT_LE(form->width(), 440);
            }
            gate->createForm()->showAvatarPicker();
            ASSERT_TRUE(gate->createForm()->openPicker());
            QTest::qWait(50);
            // Drawn in the window over a scrim, as the other dialogs are.
            AvatarPickerDialog* open = gate->createForm()->openPicker();
            EXPECT_FALSE(open->isWindow());
            EXPECT_EQ(open->geometry(), gate->rect());
            EXPECT_LE(open->card()->width(), AvatarPickerDialog::kMaxWidth);
            EXPECT_LE(open->card()->height(), gate->height() * 0.7 + 1);
            const QPixmap picker = gate->grab();
            if (!folder.isEmpty()) {
                EXPECT_TRUE(picker.save(folder + QStringLiteral("/picker") + suffix));
            }
            gate->createForm()->openPicker()->cancelButton()->click();
            gate.reset();
        }
    }
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

TEST(PasswordStrengthTest, ScoresLengthAndClasses)
{
    const struct {
        QString text;
        PasswordStrength expected;
    } cases[] = {
        {QString(), {QStringLiteral("弱"), 1}},
        {QStringLiteral("abcdefgh"), {QStringLiteral("弱"), 1}},
        {QStringLiteral("Abcdef12"), {QStringLiteral("中"), 2}},
        {QStringLiteral("Ab1!"), {QStringLiteral("中"), 2}},
        {QStringLiteral("Abcdef1!"), {QStringLiteral("强"), 4}},
        {QStringLiteral("Abcdefgh12345678"), {QStringLiteral("强"), 4}},
        {QStringLiteral("Abcdefgh1234567\""), {QStringLiteral("强"), 4}},
        // Letters outside ASCII count for no class.
        {QStringLiteral("ÄÖÜäöüßé"), {QStringLiteral("弱"), 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(passwordStrength(c.text), c.expected);
    }
    const AppPalette& pal = paletteOf();
    EXPECT_EQ(levelColor(pal, -1), pal.error);
    EXPECT_EQ(levelColor(pal, 2), pal.warning);
    EXPECT_EQ(levelColor(pal, 3), QColor(0x0A, 0x59, 0xF7));
    EXPECT_EQ(levelColor(pal, 9), pal.success);
}

TEST(VaultIconTest, UnknownKeysFallBackToTheFirstIcon)
{
    EXPECT_EQ(vaultIconFor(QStringLiteral("add_card")), 0xF04B7u);
    EXPECT_EQ(vaultIconFor(QStringLiteral("child_care")), 0xE160u);
    EXPECT_EQ(vaultIconFor(QStringLiteral("lock")), 0xE040u);
    EXPECT_EQ(vaultIconFor(QString()), 0xE040u);
}

}  // namespace
