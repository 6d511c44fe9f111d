// Add-field dialog: every catalogue entry in order with its hint, a tap hands over the code
// and label and closes, closing picks nothing.
#include "core/catalog/FieldTypeCatalog.h"
#include "shell/design/AppTheme.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/fields/AddFieldDialog.h"

#include "ThemePictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;

namespace {

// Opens the dialog through showAddFieldDialog in a helper window that collects every callback in a
// list, then drives it with clicks and keys. The list is what tells picking from closing: a tap
// adds one entry, while the close button, the scrim and Escape add none. A closed dialog leaves
// the window through the event loop, so tests wait for it to go instead of checking at once. The
// last test measures the card in both themes at several window sizes.
struct Picked {
    QString code;
    QString label;
};

// The callback given to the dialog captures this object, so it must stay where it is and outlive
// any dialog it opened.
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QList<Picked> picked;

    Window()
    {
        window->resize(700, 900);
        window->show();
        QApplication::processEvents();
    }
    AddFieldDialog* open()
    {
        showAddFieldDialog(window.get(), [this](const QString& code, const QString& label) {
            picked.append({code, label});
        });
        // The dialog is looked up as a child of the window, and the first match is taken. An
        // earlier dialog must therefore be gone before the next open, or the old one could be
        // returned.
        auto* dialog = window->findChild<AddFieldDialog*>();
        QApplication::processEvents();
        return dialog;
    }
    bool dialogGone()
    {
        // Waits up to two seconds for the dialog to stop being a child of the window; merely
        // hiding it would not be enough.
        return QTest::qWaitFor([&] { return !window->findChild<AddFieldDialog*>(); }, 2000);
    }
};

QString cardText(QAbstractButton* card, const char* name)
{
    auto* label = card->findChild<TextLabel*>(QString::fromLatin1(name));
    // A missing label gives an empty text, so the caller's comparison fails with a message instead
    // of crashing on null.
    return label ? label->text() : QString();
}

}  // namespace

TEST(AddFieldDialog, ListsTheNineteenTypesInCatalogueOrderWithTheirHints)
{
    installAppTheme(*qApp);
    Window w;
    AddFieldDialog* dialog = w.open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->cardCodes(), FieldTypeCatalog::codes());
    ASSERT_EQ(dialog->cards().size(), FieldTypeCatalog::entries().size());
    // Comparing with the catalogue alone would still pass if the catalogue itself were reordered,
    // so both ends are pinned by name.
    EXPECT_EQ(dialog->cardCodes().first(), QStringLiteral("USERNAME"));
    EXPECT_EQ(dialog->cardCodes().last(), QStringLiteral("ID_CARD"));
    for (qsizetype i = 0; i < dialog->cards().size(); ++i)
        EXPECT_EQ(cardText(dialog->cards()[i], "fieldTypeLabel"), FieldTypeCatalog::entries()[i].label);

    struct Case {
        const char* code;
        const char* hint;
        char32_t icon;
    };
    const Case cases[] = {
        {"USERNAME", "用户名或登录名", 0xE491}, {"PASSWORD", "密码字段（自动加密）", 0xE3AE},
        {"EMAIL", "邮箱地址", 0xE22A},          {"URL", "网站地址", 0xE380},
        {"PHONE", "电话号码", 0xE4A2},          {"CARD_NUMBER", "银行卡号", 0xE19F},
        {"NOTES", "文本字段", 0xE649},          {"TOTP", "文本字段", 0xE649},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Codes and cards run in the same order, so the index of a code also finds its card.
        QAbstractButton* card = dialog->cards()[dialog->cardCodes().indexOf(QString::fromLatin1(c.code))];
        EXPECT_EQ(cardText(card, "fieldTypeHint"), QString::fromUtf8(c.hint));
        ASSERT_TRUE(card->findChild<IconView*>());
        EXPECT_EQ(card->findChild<IconView*>()->code(), c.icon);
    }
    // At most 480 wide and 600 high.
    EXPECT_LE(dialog->card()->width(), 480);
    EXPECT_LE(dialog->card()->height(), 600);
    EXPECT_EQ(dialog->closeButton()->toolTip(), QStringLiteral("关闭"));
}

TEST(AddFieldDialog, ATapHandsOverCodeAndLabelThenCloses)
{
    Window w;
    AddFieldDialog* dialog = w.open();
    ASSERT_TRUE(dialog);
    const qsizetype custom = dialog->cardCodes().indexOf(QStringLiteral("TEXT"));
    ASSERT_GE(custom, 0);
    dialog->cards()[custom]->click();
    // The pick is there as soon as the click returns; only the dialog's removal has to be waited
    // for.
    ASSERT_EQ(w.picked.size(), 1);
    EXPECT_EQ(w.picked[0].code, QStringLiteral("TEXT"));
    EXPECT_EQ(w.picked[0].label, QStringLiteral("自定义字段"));
    EXPECT_TRUE(w.dialogGone());
}

TEST(AddFieldDialog, ClosingPicksNothing)
{
    Window w;
    w.open()->closeButton()->click();
    EXPECT_TRUE(w.dialogGone());

    AddFieldDialog* dialog = w.open();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));  // the scrim
    EXPECT_TRUE(w.dialogGone());

    dialog = w.open();
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(w.dialogGone());
    // One check covers all three ways of closing, because the same window collected the picks
    // throughout.
    EXPECT_TRUE(w.picked.isEmpty());
}

// TAMSORA_ITEM_SHOTS names a folder for the pictures; without it the dialog is still laid
// out and checked against the window.
TEST(AddFieldDialog, LaysOutInBothThemes)
{
    const QString folder = test::themedPicturesFolder("TAMSORA_ITEM_SHOTS");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        const QString theme = test::themeName(brightness);
        // The last size is only 420 high, below the card's limit of 600, so the card has to shrink
        // to stay inside; the 1500 wide window shows that it does not grow past 480.
        for (const QSize size : {QSize(700, 900), QSize(1500, 900), QSize(500, 420)}) {
            Window w;
            // The helper starts at 700 by 900, so the size is changed before the dialog opens and
            // is laid out.
            w.window->resize(size);
            AddFieldDialog* dialog = w.open();
            ASSERT_TRUE(dialog);
            QTest::qWait(30);
            const QRect card(dialog->card()->mapTo(w.window.get(), QPoint()), dialog->card()->size());
            EXPECT_TRUE(w.window->rect().contains(card)) << size.width() << "x" << size.height();
            EXPECT_LE(card.width(), 480);
            EXPECT_LE(card.height(), 600);
            if (!folder.isEmpty()) {
                EXPECT_TRUE(w.window->grab().save(
                    folder + QStringLiteral("/addfield-%1-%2x%3.png").arg(theme).arg(size.width()).arg(size.height())));
            }
        }
    }
    // Puts the shared theme back to light, since the loop ends on dark.
    currentTheme().setTheme(Brightness::light, std::nullopt);
}
