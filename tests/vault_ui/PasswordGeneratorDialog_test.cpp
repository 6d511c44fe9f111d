// The password generator dialog: its first password, the even lengths of the slider, the class
// tiles, copy without a wipe, "使用" and closing, and its look in both themes.
#include "core/clipboard/ClipboardClearState.h"
#include "core/state/AppContext.h"
#include "fakes/FakePreferencesStore.h"
#include "shell/design/AppTheme.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/SnackBar.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/generator/PasswordGeneratorDialog.h"

#include "ContextNavigator.h"
#include "ThemePictures.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;
using Class = PasswordGeneratorDialog::CharacterClass;

namespace {

// The expected classes come from the generator's own pools, not from ranges spelled out here, so a
// character added to or dropped from a pool is followed by these tests.
const QString kLower = QString::fromLatin1(kLowerCasePool);
const QString kUpper = QString::fromLatin1(kUpperCasePool);
const QString kDigits = QString::fromLatin1(kDigitPool);
const QString kSymbols = QString::fromLatin1(kSymbolPool);

// Stops at the first match. An empty text gives false, so a check that a class is absent would
// also pass on an empty password; the tile test therefore checks the length next to it.
bool hasAnyOf(const QString& text, const QString& pool)
{
    for (const QChar c : text)
        if (pool.contains(c))
            return true;
    return false;
}

// The window is the dialog's ancestor, and `used` records what the dialog hands back, so a test
// can tell no use, one use and a repeated use apart.
class PasswordGeneratorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(700, 900);
        window->show();
        // The snack bar host is shared by the whole process, so a bar left from another test would
        // break the checks that none is showing.
        snackBarHost().clear();
    }
    void TearDown() override
    {
        snackBarHost().clear();
        window.reset();
    }

    // Opens the dialog the way the field editor does and finds it in the window.
    PasswordGeneratorDialog* open()
    {
        // The callback captures the fixture, which is still alive while TearDown destroys the
        // window and a dialog left open in it.
        openPasswordGenerator(window.get(), [this](const QString& password) { used << password; });
        // Takes the first dialog found, so a test that opens a second one must first wait until
        // the earlier one is deleted, or it may get the old one back.
        auto* dialog = window->findChild<PasswordGeneratorDialog*>();
        // An ASSERT cannot be used in a function that returns a value, so a null dialog is
        // recorded here and each caller stops on it with its own ASSERT_NE.
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        return dialog;
    }

    std::unique_ptr<QWidget> window;
    QStringList used;
};

TEST_F(PasswordGeneratorDialogTest, OpensWithASixteenCharacterPasswordOfAllFourClasses)
{
    PasswordGeneratorDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const QString password = dialog->password();
    EXPECT_EQ(password.size(), 16);
    // Sixteen free draws would now and then miss a class, so this holds on every run only if the
    // generator puts in at least one character of each selected class.
    EXPECT_TRUE(hasAnyOf(password, kLower) && hasAnyOf(password, kUpper) && hasAnyOf(password, kDigits)
                && hasAnyOf(password, kSymbols))
        << password.toStdString();
    EXPECT_EQ(dialog->passwordBox()->textLabel()->text(), password);
    EXPECT_EQ(dialog->lengthSlider()->length(), 16);
    EXPECT_EQ(dialog->lengthSlider()->badgeLabel()->text(), QStringLiteral("16"));
    for (const Class c : {Class::upperCase, Class::lowerCase, Class::digits, Class::symbols})
        EXPECT_TRUE(dialog->option(c)->isSelected());
    EXPECT_TRUE(dialog->passwordBox()->copyButton()->isEnabled());
    EXPECT_TRUE(dialog->useButton()->isEnabled());
    EXPECT_EQ(dialog->option(Class::upperCase)->text(), QStringLiteral("大写 A-Z"));
    EXPECT_EQ(dialog->option(Class::symbols)->text(), QStringLiteral("符号 !@#"));

    // "换一个" makes another password of the same shape.
    dialog->regenerateButton()->click();
    EXPECT_NE(dialog->password(), password);
    EXPECT_EQ(dialog->password().size(), 16);
}

// The slider offers 8, 10 ... 64 and nothing else; every step makes a password of that length.
TEST_F(PasswordGeneratorDialogTest, TheSliderMovesInStepsOfTwoFromEightToSixtyFour)
{
    PasswordGeneratorDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QSlider* slider = dialog->lengthSlider()->slider();
    QList<int> reachable;
    // Slider positions are not lengths: position v stands for 8 + 2 * v, so 0 gives 8, 4 gives 16
    // and 28 gives 64. The dialog opens at 16, so the first setValue is a real change too; a
    // QSlider emits nothing for a value it already has.
    for (int v = slider->minimum(); v <= slider->maximum(); ++v) {
        slider->setValue(v);
        reachable << dialog->lengthSlider()->length();
        EXPECT_EQ(dialog->password().size(), dialog->lengthSlider()->length());
        EXPECT_EQ(dialog->options().length, dialog->lengthSlider()->length());
        EXPECT_EQ(dialog->lengthSlider()->badgeLabel()->text(), QString::number(dialog->lengthSlider()->length()));
    }
    QList<int> expected;
    for (int n = 8; n <= 64; n += 2)
        expected << n;
    // Comparing the whole list in order catches an odd length, a repeated one and a gap, as well
    // as wrong ends.
    EXPECT_EQ(reachable, expected);

    // The keyboard moves one step, two characters.
    slider->setValue(0);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(dialog->lengthSlider()->length(), 10);
    EXPECT_EQ(dialog->password().size(), 10);
}

TEST_F(PasswordGeneratorDialogTest, EachClassTileRegeneratesAndAllOffDisablesCopyAndUse)
{
    PasswordGeneratorDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // At 64 characters a class still in use could hardly stay out by chance, so its absence after
    // a click shows that the tile took effect.
    dialog->lengthSlider()->slider()->setValue(dialog->lengthSlider()->slider()->maximum());
    ASSERT_EQ(dialog->password().size(), 64);

    // The steps add up: each tile stays off while the next is clicked. Digits are left out here
    // because switching off the last class is a case of its own, with no password at all.
    const struct {
        Class tile;
        QString pool;
    } steps[] = {
        {Class::upperCase, kUpper},
        {Class::symbols, kSymbols},
        {Class::lowerCase, kLower},
    };
    for (const auto& step : steps) {
        const QString before = dialog->password();
        QTest::mouseClick(dialog->option(step.tile), Qt::LeftButton);
        EXPECT_FALSE(dialog->option(step.tile)->isSelected());
        EXPECT_NE(dialog->password(), before);
        EXPECT_FALSE(hasAnyOf(dialog->password(), step.pool));
        EXPECT_EQ(dialog->password().size(), 64);
    }
    // Only digits are left: 64 digits.
    for (const QChar c : dialog->password())
        ASSERT_TRUE(c.isDigit());

    QTest::mouseClick(dialog->option(Class::digits), Qt::LeftButton);
    EXPECT_EQ(dialog->password(), QString());
    // With no class selected the label shows a hint while password() is empty, so label and
    // password agree only while there is a password.
    EXPECT_EQ(dialog->passwordBox()->textLabel()->text(), QStringLiteral("请选择至少一种字符类型"));
    EXPECT_FALSE(dialog->passwordBox()->copyButton()->isEnabled());
    EXPECT_FALSE(dialog->useButton()->isEnabled());
    // The routines refuse as well, not only the disabled buttons.
    dialog->useGeneratedPassword();
    dialog->copyGeneratedPassword();
    // A use would have filled `used` and closed the dialog, and a copy would have shown a bar, so
    // all three checks hold only if both calls did nothing.
    EXPECT_TRUE(used.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(snackBarHost().current(), nullptr);

    // Switching a class back on brings a password back.
    QTest::mouseClick(dialog->option(Class::upperCase), Qt::LeftButton);
    EXPECT_EQ(dialog->password().size(), 64);
    // The other three tiles are still off, so one click must bring back capitals alone.
    for (const QChar c : dialog->password())
        ASSERT_TRUE(kUpper.contains(c));
    EXPECT_TRUE(dialog->useButton()->isEnabled());
}

// Copy puts the password on the clipboard and shows the snack bar for two seconds; unlike a
// copied field value it leaves no wipe pending, whatever the clipboard setting.
TEST_F(PasswordGeneratorDialogTest, CopyPutsThePasswordOnTheClipboardWithoutAWipe)
{
    fakes::FakePreferencesStore preferences;
    ClipboardClearState clipboardState(preferences);
    AppContext context;
    context.clipboardClearState = &clipboardState;
    appNavigatorKey().mount(std::make_shared<test::ContextNavigator>(&context));
    // Under the option never, no wipe would be pending anyway and the checks below would prove
    // nothing.
    ASSERT_NE(clipboardState.clipboardClearOption(), ClipboardClearOption::never);

    PasswordGeneratorDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The spy starts just before the click, so the count of one belongs to this copy.
    QSignalSpy shown(&snackBarHost(), &SnackBarHost::shown);
    QTest::mouseClick(dialog->passwordBox()->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dialog->password());
    // Clipboard managers that honour this type, such as KDE's, keep an entry marked secret out of
    // their history.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), QStringLiteral("密码已复制到剪贴板"));
    EXPECT_FALSE(clipboardState.hasPendingClear());
    // The bar goes after its two seconds (with the fade) and nothing wipes the clipboard.
    QSignalSpy hidden(&snackBarHost(), &SnackBarHost::hidden);
    // Returns as soon as the bar is gone; the 4000 ms are only the limit, with room for two
    // seconds and the fade. The clipboard is read after that, so a wipe tied to the bar's end
    // would show.
    EXPECT_TRUE(hidden.wait(4000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dialog->password());
    EXPECT_FALSE(clipboardState.hasPendingClear());
    EXPECT_TRUE(used.isEmpty());

    // The navigator was built on a context on this test's stack, so it must not stay mounted after
    // the test.
    appNavigatorKey().unmount();
}

TEST_F(PasswordGeneratorDialogTest, UseHandsOverTheShownPasswordOnceAndCloses)
{
    PasswordGeneratorDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->lengthSlider()->slider()->setValue(2);  // 12 characters
    // Read before the click, because the dialog is deleted afterwards and can no longer be asked.
    const QString shown = dialog->password();
    QPointer<PasswordGeneratorDialog> alive(dialog);
    QTest::mouseClick(dialog->useButton(), Qt::LeftButton);
    // The password is handed over within the click itself, so no waiting is needed here.
    EXPECT_EQ(used, QStringList{shown});
    EXPECT_EQ(shown.size(), 12);
    // The dialog was opened to be deleted on close.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
    // Counted again after the deletion, so that closing does not hand the password over a second
    // time.
    EXPECT_EQ(used.size(), 1);
}

TEST_F(PasswordGeneratorDialogTest, CloseAndEscapeLeaveWithoutUsingAnything)
{
    for (const bool escape : {false, true}) {
        PasswordGeneratorDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        QPointer<PasswordGeneratorDialog> alive(dialog);
        EXPECT_EQ(dialog->closeButton()->toolTip(), QStringLiteral("关闭"));
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Waiting runs the event loop, which the deletion needs, and leaves the window free for
        // the next round's open().
        EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); })) << escape;
        EXPECT_TRUE(used.isEmpty());
    }
}

// The dialog at two window widths in both themes; TAMSORA_ITEM_SHOTS names a folder for the
// pictures. Whatever the folder, the card stays inside the window, the tiles inside the card
// and a 64-character password is shown whole.
TEST_F(PasswordGeneratorDialogTest, LaysOutAtTwoWidthsInBothThemes)
{
    const QString folder = test::themedPicturesFolder("TAMSORA_ITEM_SHOTS");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const int width : {700, 1500}) {
            SCOPED_TRACE(width);
            window->resize(width, 900);
            PasswordGeneratorDialog* dialog = open();
            ASSERT_NE(dialog, nullptr);
            // The longest password is the hardest case for wrapping, so the geometry below is
            // checked against it.
            dialog->lengthSlider()->slider()->setValue(dialog->lengthSlider()->slider()->maximum());
            QTest::qWait(50);

            QWidget* card = dialog->card();
            EXPECT_LE(card->width(), PasswordGeneratorDialog::kMaxWidth);
            EXPECT_TRUE(window->rect().contains(QRect(card->mapTo(window.get(), QPoint()), card->size())));
            for (const Class c : {Class::upperCase, Class::lowerCase, Class::digits, Class::symbols}) {
                CharacterClassOption* tile = dialog->option(c);
                EXPECT_EQ(tile->width(), CharacterClassOption::kWidth);
                EXPECT_TRUE(card->rect().contains(QRect(tile->mapTo(card, QPoint()), tile->size())));
            }
            // The two casts give the list one element type, which the loop needs.
            for (QWidget* w :
                 {static_cast<QWidget*>(dialog->useButton()), static_cast<QWidget*>(dialog->passwordBox())})
                EXPECT_TRUE(card->rect().contains(QRect(w->mapTo(card, QPoint()), w->size())));
            TextLabel* text = dialog->passwordBox()->textLabel();
            // The lines joined without a separator equal the password only if wrapping neither
            // dropped nor shortened anything; the height check after it makes sure that the last
            // line is not cut off.
            EXPECT_EQ(text->visibleLines().join(QString()), dialog->password());
            EXPECT_GE(text->height(), text->heightForWidth(text->width()));

            const QString suffix = QStringLiteral("-%1-%2.png").arg(test::themeName(brightness)).arg(width);
            const QPixmap shot = window->grab();
            ASSERT_FALSE(shot.isNull());
            if (!folder.isEmpty()) {
                EXPECT_TRUE(shot.save(folder + QStringLiteral("/generator") + suffix));
                // Switching off all four classes brings up the hint for a second picture. It comes
                // after the checks, and the next round opens a new dialog.
                QTest::mouseClick(dialog->option(Class::upperCase), Qt::LeftButton);
                QTest::mouseClick(dialog->option(Class::lowerCase), Qt::LeftButton);
                QTest::mouseClick(dialog->option(Class::digits), Qt::LeftButton);
                QTest::mouseClick(dialog->option(Class::symbols), Qt::LeftButton);
                QTest::qWait(50);
                EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/generator-empty") + suffix));
            }
            QPointer<PasswordGeneratorDialog> alive(dialog);
            dialog->reject();
            ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
        }
    }
    // The theme is shared by the process and the last round leaves it dark, so later tests need it
    // set back to light.
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

}  // namespace
