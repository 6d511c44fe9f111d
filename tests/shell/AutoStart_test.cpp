// Start with the system: the stored choice, the XDG autostart entry, and a switch that
// reports (and undoes) a registration that failed.
#include "fakes/FakePreferencesStore.h"
#include "shell/app/AutoStart.h"
#include "shell/app/Diagnostics.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamsora;

namespace {

const QString kKey = QString::fromLatin1(kAutoStartEnabledKey);

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct ExecCase {
    QString path;
    QString exec;
};

TEST(AutoStartEntry, QuotesAndEscapesTheProgramPath)
{
    const QList<ExecCase> cases = {
        {"/usr/bin/tamsora", R"("/usr/bin/tamsora")"},
        {"/opt/My Apps/tamsora", R"("/opt/My Apps/tamsora")"},
        {R"(/opt/a"b/tamsora)", R"("/opt/a\\"b/tamsora")"},
        {"/opt/$HOME/`x`/tamsora", R"("/opt/\\$HOME/\\`x\\`/tamsora")"},
        {R"(/opt/back\slash/tamsora)", R"("/opt/back\\\\slash/tamsora")"},
        {"/opt/100%/tamsora", R"("/opt/100%%/tamsora")"},
        {"/opt/line\nbreak", R"("/opt/line\nbreak")"},
    };
    for (const ExecCase& c : cases)
        EXPECT_EQ(desktopExecArgument(c.path), c.exec) << c.path.toStdString();

    const QString entry = xdgAutoStartEntry(QStringLiteral("/opt/My Apps/tamsora"));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/My Apps/tamsora\"\n")));
    EXPECT_EQ(entry.count(QLatin1Char('\n')), 6);
}

TEST(XdgAutoStartRegistrar, WritesAndRemovesTheEntry)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("config/autostart"));
    XdgAutoStartRegistrar registrar(folder, QStringLiteral("/opt/Tamsora App/tamsora"));
    EXPECT_EQ(registrar.entryPath(), folder + QStringLiteral("/tamsora.desktop"));

    // Removing what is not there is done.
    EXPECT_TRUE(test::await(registrar.disable()).isDone());

    EXPECT_TRUE(test::await(registrar.enable()).isDone());
    EXPECT_EQ(readFile(registrar.entryPath()), xdgAutoStartEntry(QStringLiteral("/opt/Tamsora App/tamsora")));
    // Twice: overwritten, still one entry.
    EXPECT_TRUE(test::await(registrar.enable()).isDone());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"tamsora.desktop"});

    EXPECT_TRUE(test::await(registrar.disable()).isDone());
    EXPECT_FALSE(QFile::exists(registrar.entryPath()));
}

TEST(XdgAutoStartRegistrar, AFolderThatCannotBeMadeIsAFailure)
{
    QTemporaryDir home;
    // A file where the folder should be.
    QFile blocker(home.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutoStartRegistrar registrar(home.filePath(QStringLiteral("config/autostart")),
                                    QStringLiteral("/usr/bin/tamsora"));
    const AutoStartOutcome outcome = test::await(registrar.enable());
    EXPECT_EQ(outcome.status, AutoStartOutcome::Status::failed);
    EXPECT_FALSE(outcome.detail.isEmpty());
}

// A registrar that answers what it is told.
class ScriptedRegistrar final : public AutoStartRegistrar {
public:
    QString systemName() const override { return QStringLiteral("Windows"); }
    QCoro::Task<AutoStartOutcome> enable() override
    {
        calls << QStringLiteral("enable");
        co_return answer;
    }
    QCoro::Task<AutoStartOutcome> disable() override
    {
        calls << QStringLiteral("disable");
        co_return answer;
    }
    AutoStartOutcome answer = AutoStartOutcome::ok();
    QStringList calls;
};

class AutoStartSwitch : public ::testing::Test {
protected:
    void SetUp() override { setAutoStartRegistrar(registrar_); }
    void TearDown() override { setAutoStartRegistrar(nullptr); }

    std::shared_ptr<fakes::FakePreferencesStore> preferences_ = std::make_shared<fakes::FakePreferencesStore>();
    std::shared_ptr<ScriptedRegistrar> registrar_ = std::make_shared<ScriptedRegistrar>();
    DiagnosticCapture diagnostics_;
};

TEST_F(AutoStartSwitch, IsOnUntilStoredOtherwiseAndWhenUnreadable)
{
    EXPECT_TRUE(test::await(isAutoStartEnabled(preferences_)));
    preferences_->setEntry(kKey, false);
    EXPECT_FALSE(test::await(isAutoStartEnabled(preferences_)));
    preferences_->setEntry(kKey, QStringLiteral("not a truth value"));
    EXPECT_TRUE(test::await(isAutoStartEnabled(preferences_)));
    preferences_->setEntry(kKey, false);
    preferences_->setFailReads(true);
    EXPECT_TRUE(test::await(isAutoStartEnabled(preferences_)));
    // Reading registers nothing.
    EXPECT_TRUE(registrar_->calls.isEmpty());
}

TEST_F(AutoStartSwitch, StoresTheChoiceThenRegisters)
{
    EXPECT_TRUE(test::await(setAutoStartEnabled(false, preferences_)));
    EXPECT_EQ(preferences_->entry(kKey), QVariant(false));
    EXPECT_TRUE(test::await(setAutoStartEnabled(true, preferences_)));
    EXPECT_EQ(preferences_->entry(kKey), QVariant(true));
    EXPECT_EQ(registrar_->calls, (QStringList{"disable", "enable"}));
    EXPECT_EQ(diagnostics_.lines(), (QStringList{"Windows开机启动已禁用", "Windows开机启动已启用"}));
}

TEST_F(AutoStartSwitch, AFailedRegistrationIsReportedAndTheOldChoiceComesBack)
{
    registrar_->answer = AutoStartOutcome::failure(QStringLiteral("错误: 拒绝访问。"));
    preferences_->setEntry(kKey, false);
    EXPECT_FALSE(test::await(setAutoStartEnabled(true, preferences_)));
    EXPECT_EQ(preferences_->entry(kKey), QVariant(false));
    EXPECT_EQ(diagnostics_.lines(), QStringList{"启用Windows开机启动失败: 错误: 拒绝访问。"});

    // Never stored before: it is unset again, so it still reads as on.
    preferences_->clear();
    registrar_->answer = AutoStartOutcome::notRun(QStringLiteral("找不到 reg.exe"));
    EXPECT_FALSE(test::await(setAutoStartEnabled(false, preferences_)));
    EXPECT_FALSE(preferences_->entries().contains(kKey));
    EXPECT_TRUE(diagnostics_.contains(QStringLiteral("禁用Windows开机启动异常: 找不到 reg.exe")));
}

TEST_F(AutoStartSwitch, AChoiceThatCannotBeStoredRegistersNothing)
{
    preferences_->setFailWrites(true);
    EXPECT_FALSE(test::await(setAutoStartEnabled(true, preferences_)));
    EXPECT_TRUE(registrar_->calls.isEmpty());
    ASSERT_EQ(diagnostics_.lines().size(), 1);
    EXPECT_TRUE(diagnostics_.lines().first().startsWith(QStringLiteral("设置开机自动启动失败: ")));
}

TEST_F(AutoStartSwitch, TheLinuxEntryFollowsTheSwitch)
{
    QTemporaryDir home;
    auto xdg = std::make_shared<XdgAutoStartRegistrar>(home.filePath(QStringLiteral("autostart")),
                                                       QStringLiteral("/usr/bin/tamsora"));
    setAutoStartRegistrar(xdg);
    EXPECT_TRUE(test::await(setAutoStartEnabled(true, preferences_)));
    EXPECT_TRUE(QFile::exists(xdg->entryPath()));
    EXPECT_TRUE(test::await(setAutoStartEnabled(false, preferences_)));
    EXPECT_FALSE(QFile::exists(xdg->entryPath()));
    EXPECT_EQ(diagnostics_.lines(), (QStringList{"Linux开机启动已启用", "Linux开机启动已禁用"}));
}

}  // namespace
