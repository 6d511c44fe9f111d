// The QSettings preferences store against real INI files.

#include "platform/PreferencesStore.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

using namespace tamsora;
using tamsora::test::await;

namespace {

class PreferencesStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("prefs.ini")); }
    void writeFile(const QByteArray& contents)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }

    QTemporaryDir dir_;
};

TEST_F(PreferencesStoreTest, ValuesOfEachKindSurviveANewStoreOnTheSameFile)
{
    const QList<int> ints{0, 2, 6, -1, INT_MAX, INT_MIN};
    // Texts that INI files are known to mangle: separators, surrounding blanks, quotes,
    // characters outside ASCII, the empty text.
    const QStringList texts{
        QStringLiteral("BiometricType.strong"), QStringLiteral("a,b"),    QStringLiteral("  blanks  "),
        QStringLiteral("\"quoted\" ;x=1"),      QStringLiteral("中文 🔑"), QString()};
    {
        SettingsPreferencesStore store(path());
        for (int i = 0; i < ints.size(); ++i)
            ASSERT_TRUE(await(store.writeInt(QStringLiteral("int_%1").arg(i), ints[i])));
        for (int i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(await(store.writeText(QStringLiteral("text_%1").arg(i), texts[i])));
        ASSERT_TRUE(await(store.writeBool(QStringLiteral("is_first_login_vault_12"), false)));
        ASSERT_TRUE(await(store.writeBool(QStringLiteral("auto_start_enabled"), true)));
    }
    SettingsPreferencesStore reopened(path());
    for (int i = 0; i < ints.size(); ++i) {
        const auto r = await(reopened.readInt(QStringLiteral("int_%1").arg(i)));
        ASSERT_TRUE(r.isFound()) << i;
        EXPECT_EQ(r.value(), ints[i]);
    }
    for (int i = 0; i < texts.size(); ++i) {
        const auto r = await(reopened.readText(QStringLiteral("text_%1").arg(i)));
        ASSERT_TRUE(r.isFound()) << i;
        EXPECT_EQ(r.value(), texts[i]) << i;
    }
    const auto first = await(reopened.readBool(QStringLiteral("is_first_login_vault_12")));
    ASSERT_TRUE(first.isFound());
    EXPECT_FALSE(first.value());
    const auto autoStart = await(reopened.readBool(QStringLiteral("auto_start_enabled")));
    ASSERT_TRUE(autoStart.isFound());
    EXPECT_TRUE(autoStart.value());
}

TEST_F(PreferencesStoreTest, OverwriteThenRemoveLeavesTheKeyAbsent)
{
    SettingsPreferencesStore store(path());
    const QString key = QStringLiteral("app_theme_mode");
    EXPECT_TRUE(await(store.readInt(key)).isAbsent());
    ASSERT_TRUE(await(store.writeInt(key, 1)));
    ASSERT_TRUE(await(store.writeInt(key, 2)));
    EXPECT_EQ(await(store.readInt(key)).value(), 2);

    ASSERT_TRUE(await(store.remove(key)));
    EXPECT_TRUE(await(store.readInt(key)).isAbsent());
    EXPECT_TRUE(await(store.remove(key)));  // removing again is no failure
    EXPECT_TRUE(await(SettingsPreferencesStore(path()).readInt(key)).isAbsent());
}

TEST_F(PreferencesStoreTest, AValueOfTheWrongKindReadsAsFailedNotAsAValue)
{
    writeFile("[General]\n"
              "session_timeout_option=9\n"
              "clipboard_clear_option=two\n"
              "app_theme_mode=1x\n"
              "auto_start_enabled=yes\n"
              "biometric_type_vault_3=BiometricType.face\n");
    SettingsPreferencesStore store(path());
    // Out of range is the caller's business: the store gives the integer as it is.
    EXPECT_EQ(await(store.readInt(QStringLiteral("session_timeout_option"))).value(), 9);
    EXPECT_TRUE(await(store.readInt(QStringLiteral("clipboard_clear_option"))).isFailed());
    EXPECT_TRUE(await(store.readInt(QStringLiteral("app_theme_mode"))).isFailed());
    EXPECT_TRUE(await(store.readBool(QStringLiteral("auto_start_enabled"))).isFailed());
    EXPECT_TRUE(await(store.readBool(QStringLiteral("session_timeout_option"))).isFailed());
    EXPECT_EQ(await(store.readText(QStringLiteral("biometric_type_vault_3"))).value(),
              QStringLiteral("BiometricType.face"));
    EXPECT_TRUE(await(store.readText(QStringLiteral("biometric_type_vault_4"))).isAbsent());
}

TEST_F(PreferencesStoreTest, AWriteThatCannotReachTheDiskIsReportedAsFailed)
{
    // The file's folder cannot be made: its parent is a plain file (this holds for root too).
    QFile blocker(dir_.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsPreferencesStore store(dir_.filePath(QStringLiteral("not-a-folder/prefs.ini")));

    const auto written = await(store.writeInt(QStringLiteral("app_theme_mode"), 2));
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.error().isEmpty());
    EXPECT_FALSE(await(store.writeBool(QStringLiteral("auto_start_enabled"), false)));
}

}  // namespace
