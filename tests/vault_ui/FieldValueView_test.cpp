// Field rows of the detail page: card and identity grouping, what each type shows and offers,
// sealed values opened with a real vault key (also out of order, and when they do not open),
// copying with its wipe, and web addresses.
#include "core/crypto/VaultKeyService.h"
#include "core/vault/VaultRecord.h"
#include "platform/PlatformServices.h"
#include "platform/UrlOpener.h"
#include "shell/design/AppIcons.h"
#include "shell/design/AppTheme.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/SnackBar.h"
#include "shell/design/SurfaceCard.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/fields/FieldValueView.h"
#include "vault_ui/fields/TotpView.h"

#include "FieldViewFixture.h"
#include "ItemSamples.h"
#include "TestSupport.h"
#include "ThemePictures.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;
using namespace tamsora::test;

namespace {

const QString kPassword = QStringLiteral("Vault-密码-1!");
const QString kSalt = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
const QString kOtherSalt = QStringLiteral("HxwbGhkYFxYVFBMSERAPDg0MCwoJCAcGBQQDAgEAAAA=");
const QString kDot = QString(QChar(0x2022));

// The vault key of the tests, derived once: Argon2id is slow on purpose.
std::shared_ptr<VaultKeyService> vaultKey()
{
    static std::shared_ptr<VaultKeyService> key = [] {
        auto made = std::make_shared<VaultKeyService>(kPassword, kSalt);
        await(made->deriveVaultKey());
        return made;
    }();
    return key;
}

void openVault(std::shared_ptr<VaultKeyService> key)
{
    test::openSampleVault(std::move(key), 7, QStringLiteral("库"), QStringLiteral("session-7"));
}

QString seal(const QString& text) { return await(vaultKey()->encryptText(text)); }

bool waitOpened(FieldValueView& view)
{
    return QTest::qWaitFor([&] { return !view.isLoading(); }, 20000);
}

class FieldValueViewTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        OpenVault::clear();
        snackBarHost().clear();
    }
};

TEST(FieldGrouping, CardAndIdentityNumbers)
{
    struct Case {
        const char* text;
        const char* card;
        const char* id;
    };
    const Case cases[] = {
        {"", "", ""},
        {"1 2", "1 2", "1 2"},  // under four characters: unchanged, space kept
        {"12 34", "1234", "1234"},
        {"12345", "1234 5", "12345"},
        {"1234 5678 9012 3456", "1234 5678 9012 3456", "123456 789012 3456"},
        {"1234567", "1234 567", "123456 7"},
        {"12 3456", "1234 56", "123456"},
        {"11010519491231002X", "1101 0519 4912 3100 2X", "110105 194912 31002X"},
        {"1234\t5678", "1234 \t567 8", "1234\t5 678"},  // only U+0020 counts as a space
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(groupCardNumber(text), QString::fromUtf8(c.card)) << c.text;
        EXPECT_EQ(groupIdNumber(text), QString::fromUtf8(c.id)) << c.text;
    }
}

// What each type shows and which actions it offers, before and after a reveal.
TEST_F(FieldValueViewTest, RowsByType)
{
    struct Case {
        const char* type;
        QString value;
        QString hiddenText;  // as first shown
        QString revealedText;
        bool copy;
        bool reveal;
        bool open;
    };
    const QString longPassword = QStringLiteral("p").repeated(30);
    const Case cases[] = {
        {"USERNAME", QStringLiteral("alice"), QStringLiteral("alice"), {}, true, false, false},
        {"PASSWORD", longPassword, kDot.repeated(8), longPassword, true, true, false},
        {"SECURITY_QUESTION", QStringLiteral("第一只宠物"), kDot.repeated(8), QStringLiteral("第一只宠物"), true, true,
         false},
        {"CVV", QStringLiteral("1234"), kDot.repeated(3), QStringLiteral("1234"), true, true, false},
        {"API_KEY", QStringLiteral("k1"), kDot.repeated(16), QStringLiteral("k1"), true, true, false},
        {"SSH_PRIVATE_KEY", QStringLiteral("-----BEGIN KEY-----"), kDot.repeated(16),
         QStringLiteral("-----BEGIN KEY-----"), true, true, false},
        {"RECOVERY_CODE", QStringLiteral("a1b2-c3d4"), kDot.repeated(16), QStringLiteral("a1b2-c3d4"), true, true,
         false},
        {"URL", QStringLiteral("https://example.com"), QStringLiteral("https://example.com"), {}, false, false, true},
        {"CARD_NUMBER",
         QStringLiteral("6222020200112233445"),
         QStringLiteral("6222 0202 0011 2233 445"),
         {},
         true,
         false,
         false},
        {"ID_CARD",
         QStringLiteral("11010519491231002X"),
         QStringLiteral("110105 194912 31002X"),
         {},
         true,
         false,
         false},
        {"DATETIME", QString(), QStringLiteral("未设置"), {}, false, false, false},
        {"DATETIME",
         QStringLiteral("2024-03-05 14:07:00"),
         QStringLiteral("2024-03-05 14:07"),
         {},
         false,
         false,
         false},
        {"EXPIRATION_DATE", QStringLiteral("null"), QStringLiteral("未设置"), {}, false, false, false},
        {"EXPIRATION_DATE", QStringLiteral("2027-11-30"), QStringLiteral("2027-11-30"), {}, false, false, false},
        {"NUMBER", QStringLiteral("42"), QStringLiteral("42"), {}, true, false, false},
        {"NOTES", QStringLiteral("第一行\n第二行"), QStringLiteral("第一行\n第二行"), {}, false, false, false},
        {"SOMETHING_NEW", QStringLiteral("x"), QStringLiteral("x"), {}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FieldValueView view(QString::fromUtf8(c.type), QStringLiteral("名称"), c.value, 0);
        ASSERT_FALSE(view.isLoading());
        EXPECT_EQ(view.shownText(), c.hiddenText);
        EXPECT_EQ(view.copyButton() != nullptr, c.copy);
        EXPECT_EQ(view.revealButton() != nullptr, c.reveal);
        EXPECT_EQ(view.openButton() != nullptr, c.open);
        if (c.copy) {
            EXPECT_TRUE(view.copyButton()->toolTip().isEmpty());
        }
        if (c.reveal) {
            EXPECT_EQ(view.revealButton()->code(), icons::visibility);
            view.revealButton()->click();
            EXPECT_FALSE(view.isValueHidden());
            EXPECT_EQ(view.shownText(), c.revealedText);
            EXPECT_EQ(view.revealButton()->code(), icons::visibilityOff);
            // The flag is the row's: new inputs keep it.
            view.setInputs(view.fieldType(), view.fieldName(), QStringLiteral("新值"), 0);
            EXPECT_EQ(view.shownText(), QStringLiteral("新值"));
        }
    }
}

TEST_F(FieldValueViewTest, SealedPasswordOpensWithTheVaultKeyOnce)
{
    openVault(vaultKey());
    const QString sealed = seal(QStringLiteral("hunter2-秘密"));
    FieldValueView view(QStringLiteral("PASSWORD"), QStringLiteral("登录密码"), sealed, 1);
    ASSERT_TRUE(waitOpened(view));
    EXPECT_EQ(view.displayValue(), QStringLiteral("hunter2-秘密"));
    EXPECT_EQ(view.shownText(), kDot.repeated(8));
    EXPECT_EQ(view.openingCount(), 1);

    // A new name alone does not open the value again.
    view.setInputs(QStringLiteral("PASSWORD"), QStringLiteral("新名称"), sealed, 1);
    EXPECT_EQ(view.openingCount(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* name = view.findChild<TextLabel*>(QStringLiteral("fieldName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("新名称"));
    EXPECT_EQ(view.displayValue(), QStringLiteral("hunter2-秘密"));

    // With no open vault the sealed text is all there is to show.
    OpenVault::clear();
    FieldValueView closed(QStringLiteral("USERNAME"), QStringLiteral("账号"), sealed, 1);
    EXPECT_EQ(closed.displayValue(), sealed);
}

// Locking the vault empties every row: no opened value stays in its texts, shown or held.
TEST_F(FieldValueViewTest, ALockLeavesNoOpenedValueInTheRows)
{
    openVault(vaultKey());
    const struct {
        const char* type;
        QString value;
    } cases[] = {
        {"PASSWORD", QStringLiteral("hunter2-秘密")},
        {"NOTES", QStringLiteral("保险箱密码 4711")},
        {"SSH_PRIVATE_KEY", QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----x")},
        {"TOTP", QStringLiteral("JBSWY3DPEHPK3PXP")},
    };
    std::vector<std::unique_ptr<FieldValueView>> rows;
    for (const auto& c : cases) {
        rows.push_back(
            std::make_unique<FieldValueView>(QString::fromLatin1(c.type), QStringLiteral("字段"), seal(c.value), 1));
        ASSERT_TRUE(waitOpened(*rows.back())) << c.type;
        if (rows.back()->revealButton())
            rows.back()->toggleHidden();
        ASSERT_EQ(rows.back()->displayValue(), c.value);
    }

    OpenVault::clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        const FieldValueView& row = *rows[i];
        EXPECT_FALSE(row.displayValue());
        EXPECT_TRUE(row.shownText().isEmpty());
        EXPECT_EQ(row.totpView(), nullptr);
        for (const TextLabel* label : row.findChildren<TextLabel*>())
            EXPECT_FALSE(label->text().contains(cases[i].value)) << label->text().toStdString();
    }
}

TEST_F(FieldValueViewTest, AnOlderOpeningThatLandsLastIsDropped)
{
    // The first run waits for a key still to be derived; the second finds one ready and lands
    // first. Without the run check the first one's old value would end on screen.
    const QString oldSealed = seal(QStringLiteral("旧密码"));
    const QString newSealed = seal(QStringLiteral("新密码"));
    auto slowKey = std::make_shared<VaultKeyService>(kPassword, kSalt);
    openVault(slowKey);
    FieldValueView view(QStringLiteral("PASSWORD"), QStringLiteral("密码"), oldSealed, 1);
    EXPECT_TRUE(view.isLoading());
    openVault(vaultKey());
    view.setInputs(QStringLiteral("PASSWORD"), QStringLiteral("密码"), newSealed, 1);
    EXPECT_EQ(view.displayValue(), QStringLiteral("新密码"));
    // Let the first run's derivation end and its opening land: the run holds the slow key
    // until then.
    EXPECT_GT(slowKey.use_count(), 1);
    await(slowKey->deriveVaultKey());
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowKey.use_count() == 1; }, 20000)) << "the first opening never landed";
    EXPECT_EQ(view.displayValue(), QStringLiteral("新密码"));
    EXPECT_EQ(view.openingCount(), 2);

    // A row removed while its value still opens is left alone when the opening lands, and
    // the value opened all the same (nothing is reported as failed).
    LogCapture log;
    auto slowAgain = std::make_shared<VaultKeyService>(kPassword, kSalt);
    openVault(slowAgain);
    const long withoutRun = slowAgain.use_count();
    auto removed = std::make_unique<FieldValueView>(QStringLiteral("PASSWORD"), QStringLiteral("密码"), oldSealed, 1);
    EXPECT_TRUE(removed->isLoading());
    ASSERT_EQ(slowAgain.use_count(), withoutRun + 1) << "the row's opening does not wait for the key";
    removed.reset();
    await(slowAgain->deriveVaultKey());
    ASSERT_TRUE(QTest::qWaitFor([&] { return slowAgain.use_count() == withoutRun; }, 20000))
        << "the removed row's opening never landed";
    EXPECT_FALSE(log.contains(QStringLiteral("解密字段值失败"))) << log.lines().join(u'\n').toStdString();
}

TEST_F(FieldValueViewTest, ValuesThatDoNotOpenAreMarked)
{
    LogCapture log;
    openVault(vaultKey());

    // Sealed under another vault's key: marked, logged without the value or name.
    VaultKeyService other(kPassword, kOtherSalt);
    const QString foreign = await(other.encryptText(QStringLiteral("别人的密码")));
    FieldValueView view(QStringLiteral("PASSWORD"), QStringLiteral("银行密码"), seal(QStringLiteral("我的密码")), 1);
    ASSERT_TRUE(waitOpened(view));
    view.setInputs(QStringLiteral("PASSWORD"), QStringLiteral("银行密码"), foreign, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isUnopened(); }, 20000));
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(view.displayValue(), std::nullopt);  // the earlier value is not left behind
    EXPECT_EQ(view.shownText(), QString());
    EXPECT_EQ(view.copyButton(), nullptr);
    EXPECT_EQ(view.revealButton(), nullptr);
    ASSERT_NE(view.findChild<QWidget*>(QStringLiteral("unopenedMark")), nullptr);
    EXPECT_GE(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("解密字段值失败: ")));
    for (const QString& line : log.lines()) {
        for (const QString& secret :
             {QStringLiteral("我的密码"), QStringLiteral("别人的密码"), foreign, QStringLiteral("银行密码")})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }

    // A record the list could not open arrives with the mark: no opening is tried.
    FieldRecord field;
    field.fieldType = QStringLiteral("TOTP");
    field.fieldName = QStringLiteral("验证码");
    field.isEncrypted = 1;
    field.unopened = true;
    FieldValueView marked(field);
    EXPECT_TRUE(marked.isUnopened());
    EXPECT_EQ(marked.openingCount(), 0);
    EXPECT_EQ(marked.totpView(), nullptr);
    EXPECT_EQ(marked.copyButton(), nullptr);
}

TEST_F(FieldValueViewTest, CopyPutsTheValueOnTheClipboardAndTheWipeFollows)
{
    ClipboardContext app;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* password =
        new FieldValueView(QStringLiteral("PASSWORD"), QStringLiteral("密码"), QStringLiteral("s3cret!"), 0);
    auto* card =
        new FieldValueView(QStringLiteral("CARD_NUMBER"), QStringLiteral("卡号"), QStringLiteral("6222 0202 0011"), 0);
    layout->addWidget(password);
    layout->addWidget(card);
    window.resize(600, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ASSERT_TRUE(password->isValueHidden());
    QTest::mouseClick(password->copyButton(), Qt::LeftButton);
    EXPECT_EQ(app.clipboard.current, QStringLiteral("s3cret!"));  // never the mask
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.toasts.isEmpty(); }));
    EXPECT_EQ(app.toasts.first(), QStringLiteral("已复制"));
    EXPECT_EQ(app.clipboard.requestedDelay, std::chrono::milliseconds(30000));  // the default choice
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.clipboard.writes.size() == 3; }));
    EXPECT_EQ(app.clipboard.writes[1].size(), 44);
    EXPECT_EQ(app.clipboard.current, QString());

    // The card number is copied as stored, not in its display groups.
    QTest::mouseClick(card->copyButton(), Qt::LeftButton);
    EXPECT_EQ(app.clipboard.current, QStringLiteral("6222 0202 0011"));

    // "Never": the copy stays, no wipe is pending.
    await(app.clearState->setClipboardClearOption(ClipboardClearOption::never));
    app.clipboard.writes.clear();
    QTest::mouseClick(password->copyButton(), Qt::LeftButton);
    EXPECT_FALSE(app.clearState->hasPendingClear());
    QTest::qWait(50);
    EXPECT_EQ(app.clipboard.writes, QStringList{QStringLiteral("s3cret!")});

    // A clipboard that refuses the text is not reported as copied.
    app.clipboard.refuse = true;
    toastOverlay().clear();  // the earlier copies' toasts may still be queued
    app.toasts.clear();
    QTest::mouseClick(password->copyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.toasts.isEmpty(); }));
    EXPECT_EQ(app.toasts, QStringList{QStringLiteral("复制失败")});
}

// Accepts whatever it is asked, so that the view's own check is what refuses.
class AcceptingOpener final : public UrlOpener {
public:
    bool canOpen(const QUrl&) override { return true; }
    bool open(const QUrl& url) override
    {
        opened << url.toString();
        return succeed;
    }
    QStringList opened;
    bool succeed = true;
};

TEST_F(FieldValueViewTest, OnlyWebAddressesOpen)
{
    const PlatformServiceSet previous = PlatformServices::current();
    auto opener = std::make_shared<AcceptingOpener>();
    PlatformServices::registerUrlOpener(opener);
    QStringList snacks;
    QObject::connect(&snackBarHost(), &SnackBarHost::shown, &snackBarHost(),
                     [&](const QString& message) { snacks << message; });
    QWidget window;
    window.resize(600, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case {
        const char* text;
        bool opens;
        const char* snack;
    };
    const Case cases[] = {
        {"https://example.com/login?a=1", true, nullptr}, {"HTTP://Example.com", true, nullptr},
        {"https://例子.中国/登 录?q=a b", true, nullptr},  // typed text is percent-encoded, not refused
        {"file:///etc/passwd", false, "无法打开此网址"},  {"javascript:alert(1)", false, "无法打开此网址"},
        {"ssh://host.example", false, "无法打开此网址"},  {"example.com", false, "无法打开此网址"},
        {"https://exa mple.com", false, "网址格式错误"},  {"http://[::1", false, "网址格式错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        opener->opened.clear();
        snacks.clear();
        snackBarHost().clear();
        FieldValueView* row =
            new FieldValueView(QStringLiteral("URL"), QStringLiteral("网址"), QString::fromUtf8(c.text), 0, &window);
        row->show();
        ASSERT_NE(row->openButton(), nullptr);
        QTest::mouseClick(row->openButton(), Qt::LeftButton);
        EXPECT_EQ(opener->opened.size(), c.opens ? 1 : 0);
        if (c.snack) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !snacks.isEmpty(); }));
            EXPECT_EQ(snacks.first(), QString::fromUtf8(c.snack));
            // Both refusals are told on the error colour.
            ASSERT_NE(snackBarHost().current(), nullptr);
            ASSERT_TRUE(snackBarHost().current()->background().has_value());
            EXPECT_EQ(snackBarHost().current()->background()->resolve(), paletteOf().error);
        } else {
            QTest::qWait(20);
            EXPECT_TRUE(snacks.isEmpty());
        }
        delete row;
    }

    // The browser refusing a good address is told too.
    opener->succeed = false;
    snacks.clear();
    snackBarHost().clear();
    await(openUrlField(&window, QStringLiteral("https://example.com")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snacks.isEmpty(); }));
    EXPECT_EQ(snacks.first(), QStringLiteral("无法打开此网址"));

    QObject::disconnect(&snackBarHost(), &SnackBarHost::shown, nullptr, nullptr);
    PlatformServices::replaceAll(previous);
}

TEST_F(FieldValueViewTest, TotpRowShowsTheLiveCode)
{
    FieldValueView view(QStringLiteral("TOTP"), QStringLiteral("两步验证"),
                        QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"), 0);
    ASSERT_NE(view.totpView(), nullptr);
    EXPECT_EQ(view.totpView()->secret(), QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"));
    EXPECT_EQ(view.totpView()->codeText().size(), 6);
    EXPECT_EQ(view.copyButton(), nullptr);  // the code view carries its own
    EXPECT_EQ(view.shownText(), QString());
}

// One card with a row of each type, at two widths in both themes; with TAMSORA_ITEM_SHOTS set
// the pictures are written there.
TEST_F(FieldValueViewTest, CardOfEveryTypeInBothThemes)
{
    installAppTheme(*qApp);
    openVault(vaultKey());
    const QString folder = qEnvironmentVariable("TAMSORA_ITEM_SHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);

    struct Row {
        const char* type;
        const char* name;
        QString value;
        qint64 sealed;
    };
    const Row rows[] = {
        {"USERNAME", "用户名", QStringLiteral("alice@example.com"), 0},
        {"PASSWORD", "密码", QStringLiteral("correct horse battery staple"), 1},
        {"URL", "网址", QStringLiteral("https://accounts.example.com/login"), 0},
        {"EMAIL", "邮箱", QStringLiteral("alice@example.com"), 0},
        {"PHONE", "手机号", QStringLiteral("13800138000"), 0},
        {"CARD_NUMBER", "卡号", QStringLiteral("6222020200112233445"), 1},
        {"CVV", "安全码", QStringLiteral("123"), 1},
        {"API_KEY", "API 密钥", QStringLiteral("sk-live-0123456789abcdef"), 1},
        {"SECURITY_QUESTION", "安全问题", QStringLiteral("第一只宠物的名字"), 1},
        {"NUMBER", "数字", QStringLiteral("1024"), 0},
        {"STRING", "文本", QStringLiteral("一段普通的文字"), 0},
        {"DATETIME", "时间", QStringLiteral("2024-03-05 14:07:00"), 0},
        {"EXPIRATION_DATE", "有效期至", QStringLiteral("2027-11-30"), 1},
        {"ID_CARD", "身份证号", QStringLiteral("11010519491231002X"), 1},
        {"TOTP", "两步验证", QStringLiteral("otpauth://totp/a?secret=GEZDGNBVGY3TQOJQ"), 1},
        {"NOTES", "备注", QStringLiteral("家里的路由器在书房。\n管理员页面只在内网可用。"), 0},
        {"SSH_PRIVATE_KEY", "服务器密钥", QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----"), 1},
        {"RECOVERY_CODE", "恢复代码", QStringLiteral("a1b2-c3d4-e5f6-g7h8"), 1},
        {"WIFI_NAME", "未知类型", QStringLiteral("home-5G"), 0},
    };
    QList<FieldRecord> records;
    for (const Row& r : rows) {
        FieldRecord f;
        f.fieldType = QString::fromUtf8(r.type);
        f.fieldName = QString::fromUtf8(r.name);
        f.fieldValue = r.sealed ? seal(r.value) : r.value;
        f.isEncrypted = r.sealed;
        records << f;
    }
    FieldRecord lost;
    lost.fieldType = QStringLiteral("PASSWORD");
    lost.fieldName = QStringLiteral("无法打开的密码");
    lost.isEncrypted = 1;
    lost.unopened = true;
    records << lost;

    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const int width : {700, 1500}) {
            SCOPED_TRACE(width);
            QScrollArea window;
            window.setWidgetResizable(true);
            auto* page = new QWidget;
            auto* pageLayout = new QVBoxLayout(page);
            pageLayout->setContentsMargins(24, 24, 24, 24);
            auto* card = new SurfaceCard(QMargins(16, 16, 16, 16));
            card->contentLayout()->setSpacing(10);
            QList<FieldValueView*> views;
            for (const FieldRecord& f : records) {
                auto* view = new FieldValueView(f);
                views << view;
                card->contentLayout()->addWidget(view);
            }
            pageLayout->addWidget(card);
            pageLayout->addStretch(1);
            window.setWidget(page);
            window.resize(width, 2250);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            for (FieldValueView* view : views)
                ASSERT_TRUE(waitOpened(*view));
            views[1]->toggleHidden();  // one revealed password beside the masked ones
            QTest::qWait(50);

            // Nothing sticks out of its row.
            for (FieldValueView* view : views) {
                for (QWidget* child : view->findChildren<QWidget*>()) {
                    if (!child->isVisible())
                        continue;
                    const QRect inRow(child->mapTo(view, QPoint(0, 0)), child->size());
                    EXPECT_TRUE(view->rect().contains(inRow))
                        << view->fieldType().toStdString() << " " << child->metaObject()->className();
                }
            }
            const QPixmap picture = window.grab();
            if (!folder.isEmpty()) {
                const QString theme = themeName(brightness);
                EXPECT_TRUE(picture.save(folder + QStringLiteral("/fieldview-%1-%2.png").arg(theme).arg(width)));
            }
        }
    }
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

}  // namespace
