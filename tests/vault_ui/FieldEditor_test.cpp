// Field editor: the inputs bound to the form's controllers, the show/hide switches that keep
// their state when the row moves, the row menu, and the date pickers answered like a user.
#include "shell/design/AppTheme.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/LayoutMetrics.h"
#include "shell/design/TextField.h"
#include "vault_ui/fields/DateTimeDialog.h"
#include "vault_ui/fields/FieldEditor.h"
#include "vault_ui/generator/PasswordGeneratorDialog.h"
#include "vault_ui/scan/QrScanPage.h"

#include "ThemePictures.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;

namespace {

// A window holding a column of editors, with the controllers a form would own.
struct Host {
    // Declared first because the column and both kinds of controller take it as parent. The raw
    // pointers in the other members own nothing: Qt deletes those objects together with the
    // window, when the Host goes out of scope.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QVBoxLayout* column = new QVBoxLayout(window.get());
    QList<TextController*> names;
    QList<TextController*> values;

    Host() { window->resize(700, 900); }

    // The type doubles as the initial text of the name controller, so a PASSWORD row starts out
    // named "PASSWORD". Calls fill both lists in step: the first editor added is names[0] and
    // values[0], whatever its later place in the column. The controllers are children of the
    // window and not of the editor, so a test can delete an editor and still read what its value
    // holds.
    FieldEditor* add(const QString& type, const QString& value = QString(), FieldEditorActions actions = {})
    {
        names << new TextController(type, window.get());
        values << new TextController(value, window.get());
        auto* editor = new FieldEditor(type, names.last(), values.last(), std::move(actions));
        column->addWidget(editor);
        return editor;
    }
    // Handling the pending events gives the editors their laid-out geometry before a test compares
    // positions or heights. It also has to come before waitForChild(), since a child widget does
    // not count as visible until its window is shown.
    void show()
    {
        window->show();
        QApplication::processEvents();
    }
};

// Searches the whole tree below the window until the first T found there is visible, for at most
// two seconds. The wait's own result is dropped, so the caller has to test the pointer: null means
// no T existed at the last look, while after a timeout a T that stayed hidden is still returned.
template <typename T>
T* waitForChild(QWidget* window)
{
    T* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            found = window->findChild<T*>();
            return found && found->isVisible();
        },
        2000);
    return found;
}

}  // namespace

// The hidden state belongs to the editor widget itself. The test opens the value, moves the card
// within the layout and checks that it is still open, with its text intact.
TEST(FieldEditor, PasswordStartsObscuredAndKeepsItsSwitchWhenTheRowMoves)
{
    Host host;
    FieldEditor* user = host.add(QStringLiteral("USERNAME"));
    FieldEditor* password = host.add(QStringLiteral("PASSWORD"), QStringLiteral("s3cret"));
    host.show();

    ASSERT_TRUE(password->valueLineEdit());
    ASSERT_TRUE(password->visibilityButton());
    EXPECT_TRUE(password->isValueHidden());
    EXPECT_EQ(password->valueLineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->visibilityButton()->toolTip(), QStringLiteral("显示密码"));
    EXPECT_EQ(password->visibilityButton()->code(), 0xE6BEu);
    EXPECT_TRUE(password->valueLineEdit()->inputMethodHints() & Qt::ImhSensitiveData);
    EXPECT_TRUE(password->valueLineEdit()->inputMethodHints() & Qt::ImhNoPredictiveText);

    password->visibilityButton()->click();
    EXPECT_FALSE(password->isValueHidden());
    EXPECT_EQ(password->valueLineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password->visibilityButton()->toolTip(), QStringLiteral("隐藏密码"));
    EXPECT_EQ(password->visibilityButton()->code(), 0xE6BDu);

    // The form moves the row up: the same card, new actions, another place.
    host.column->removeWidget(password);
    // Taking a widget out of a layout neither deletes it nor changes its parent, so this puts the
    // same object back at the top. A form that built a new card here would lose the opened state
    // checked below.
    host.column->insertWidget(0, password);
    // The slots are delete, up and down, in that order. The row is now the first one, so its
    // middle slot, up, is left empty.
    password->setActions({[] {}, {}, [] {}});
    // Lets the layout settle after the move, as the comparison of the two buttons' positions at
    // the end of the test needs current geometry.
    QApplication::processEvents();
    EXPECT_FALSE(password->isValueHidden());
    EXPECT_EQ(password->valueLineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password->valueLineEdit()->text(), QStringLiteral("s3cret"));
    EXPECT_FALSE(user->visibilityButton());

    // The generator button stands before the switch.
    ASSERT_TRUE(password->generatorButton());
    EXPECT_EQ(password->generatorButton()->toolTip(), QStringLiteral("密码生成器"));
    EXPECT_LT(password->generatorButton()->x(), password->visibilityButton()->x());
}

// Unlike PASSWORD, these types have a switch with an empty tooltip in both states, and no
// generator button. The window is never shown here: creating the editors and clicking their
// switches is enough for the echo mode to change.
TEST(FieldEditor, EachSecretTypeHasItsOwnSwitchWithoutTooltip)
{
    Host host;
    for (const char* type : {"API_KEY", "CVV", "TOTP"}) {
        SCOPED_TRACE(type);
        FieldEditor* editor = host.add(QString::fromLatin1(type), QStringLiteral("1234"));
        ASSERT_TRUE(editor->visibilityButton());
        EXPECT_EQ(editor->valueLineEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(editor->visibilityButton()->toolTip().isEmpty());
        EXPECT_FALSE(editor->generatorButton());
        editor->visibilityButton()->click();
        EXPECT_EQ(editor->valueLineEdit()->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(editor->visibilityButton()->code(), 0xE6BDu);
        EXPECT_TRUE(editor->visibilityButton()->toolTip().isEmpty());
    }
    // Not on HarmonyOS: no scan button.
    EXPECT_FALSE(host.window->findChild<FieldEditor*>(QStringLiteral("fieldEditor_TOTP"))->scanButton());
}

// Checks the binding in both directions for each type in the table: typed text has to arrive in
// the value controller, and text set on the controller has to show in the input. The name input is
// typed into last, to prove that the two controllers are not crossed.
TEST(FieldEditor, TypingIntoEveryKindOfInputChangesTheValueController)
{
    struct Case {
        const char* type;
        const char* label;
        bool multiLine;
        Qt::InputMethodHints hint;
    };
    // The last row is a type the editor does not know. It has to fall back to a single-line input
    // with the general label instead of having no input at all. ImhNone in the hint column means
    // that no hint is checked for that row.
    const Case cases[] = {
        {"USERNAME", "用户名/账号", false, Qt::ImhNone},
        {"PASSWORD", "密码", false, Qt::ImhSensitiveData},
        {"SECURITY_QUESTION", "密保答案", false, Qt::ImhNone},
        {"URL", "网址", false, Qt::ImhUrlCharactersOnly},
        {"EMAIL", "邮箱", false, Qt::ImhEmailCharactersOnly},
        {"PHONE", "手机号", false, Qt::ImhDialableCharactersOnly},
        {"CARD_NUMBER", "银行卡号", false, Qt::ImhDigitsOnly},
        {"ID_CARD", "身份证号", false, Qt::ImhDigitsOnly},
        {"NOTES", "备注", true, Qt::ImhMultiLine},
        {"SSH_PRIVATE_KEY", "SSH私钥", true, Qt::ImhMultiLine},
        {"RECOVERY_CODE", "恢复代码", true, Qt::ImhMultiLine},
        {"SOMETHING_NEW", "字段值", false, Qt::ImhNone},
    };
    Host host;
    for (const Case& c : cases)
        host.add(QString::fromLatin1(c.type));
    host.show();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        // Only editors were added to the column, in table order, so item i belongs to cases[i] and
        // to values[i]. The unchecked cast relies on that; a stretch or spacer added before them
        // would break it.
        auto* editor = static_cast<FieldEditor*>(host.column->itemAt(i)->widget());
        EXPECT_EQ(editor->valueLabel(), QString::fromUtf8(c.label));
        // The casts give both branches one common type. If the editor built the wrong kind of
        // input, the accessor's null passes through the cast and the ASSERT below stops the test
        // before it is used.
        QWidget* input = c.multiLine ? static_cast<QWidget*>(editor->valueTextEdit())
                                     : static_cast<QWidget*>(editor->valueLineEdit());
        ASSERT_TRUE(input);
        EXPECT_EQ(editor->valueTextEdit() != nullptr, c.multiLine);
        // ImhNone is zero, so a bitwise test against it could not succeed; those rows are left
        // out.
        if (c.hint != Qt::ImhNone) {
            EXPECT_TRUE(input->inputMethodHints() & c.hint);
        }
        // The value started empty, so the controller must hold exactly these four characters, also
        // in the inputs with digit or dial hints. The hints advise an input method and do not
        // filter keys.
        QTest::keyClicks(input, QStringLiteral("ab12"));
        EXPECT_EQ(host.values[i]->text(), QStringLiteral("ab12"));
        // The form's text reaches the input too.
        host.values[i]->setText(QStringLiteral("x"));
        EXPECT_EQ(c.multiLine ? editor->valueTextEdit()->toPlainText() : editor->valueLineEdit()->text(),
                  QStringLiteral("x"));
        // The name input belongs to the name controller alone.
        QTest::keyClicks(editor->nameInput()->lineEdit(), QStringLiteral("!"));
        // The name starts as the type and the key goes in at its end, so "URL" becomes "URL!". The
        // value must still be the "x" set just before.
        EXPECT_EQ(host.names[i]->text(), QString::fromLatin1(c.type) + QLatin1Char('!'));
        EXPECT_EQ(host.values[i]->text(), QStringLiteral("x"));
    }
}

// Measures the input with one, two, five and then three lines. Five lines must be higher than two,
// and three as high as five, which places the limit at exactly three. No events are handled
// between setting a text and reading the height, so the editor has to resize at once and not in a
// later layout pass.
TEST(FieldEditor, MultiLineInputsGrowUpToThreeLines)
{
    Host host;
    FieldEditor* notes = host.add(QStringLiteral("NOTES"));
    host.show();
    QPlainTextEdit* edit = notes->valueTextEdit();
    const int one = edit->height();
    host.values[0]->setText(QStringLiteral("a\nb"));
    const int two = edit->height();
    host.values[0]->setText(QStringLiteral("a\nb\nc\nd\ne"));
    const int many = edit->height();
    EXPECT_GT(two, one);
    EXPECT_GT(many, two);
    host.values[0]->setText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(edit->height(), many);
}

// The limit applies to typing and not to loading. A plain QLineEdit::setMaxLength(4) would cut a
// stored "123456" down to "1234" and so lose data as soon as the form opened.
TEST(FieldEditor, CvvTypingStopsAtFourCharactersButAStoredLongerValueStaysWhole)
{
    Host host;
    FieldEditor* cvv = host.add(QStringLiteral("CVV"));
    FieldEditor* imported = host.add(QStringLiteral("CVV"), QStringLiteral("123456"));
    host.show();
    QTest::keyClicks(cvv->valueLineEdit(), QStringLiteral("123456"));
    EXPECT_EQ(host.values[0]->text(), QStringLiteral("1234"));
    EXPECT_TRUE(cvv->valueLineEdit()->inputMethodHints() & Qt::ImhDigitsOnly);

    EXPECT_EQ(imported->valueLineEdit()->text(), QStringLiteral("123456"));
    EXPECT_EQ(host.values[1]->text(), QStringLiteral("123456"));
    // Moves the cursor to the end without selecting. With a selection, the 7 would replace text
    // and the Backspace would delete all of it, instead of testing an append and a single
    // deletion.
    imported->valueLineEdit()->end(false);
    QTest::keyClick(imported->valueLineEdit(), Qt::Key_7);
    EXPECT_EQ(host.values[1]->text(), QStringLiteral("123456"));
    QTest::keyClick(imported->valueLineEdit(), Qt::Key_Backspace);
    // Shortening has to work even while the result is still over the limit: six characters become
    // five, although five could not be typed from scratch.
    EXPECT_EQ(host.values[1]->text(), QStringLiteral("12345"));
}

TEST(FieldEditor, MenuRunsTheHostsActionsOrNothing)
{
    Host host;
    QStringList ran;
    // The actions are given as delete, up, down, while the menu lists up, down, delete. Triggering
    // the entries in menu order therefore has to record "up", "down", "delete"; a mix-up of the
    // two orders shows here.
    FieldEditor* middle = host.add(QStringLiteral("TEXT"), QString(),
                                   {[&] { ran << "delete"; }, [&] { ran << "up"; }, [&] { ran << "down"; }});
    FieldEditor* first = host.add(QStringLiteral("TEXT"));  // the first row: no actions at all
    host.show();

    QMenu* menu = middle->openRowMenu();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        EXPECT_TRUE(a->isEnabled());
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("上移"), QStringLiteral("下移"), QStringLiteral("删除")}));
    for (QAction* a : menu->actions())
        a->trigger();
    EXPECT_EQ(ran, (QStringList{"up", "down", "delete"}));
    menu->close();

    QPointer<QMenu> other = first->openRowMenu();
    // A row without actions still offers its entries. Triggering them has to do nothing, not call
    // an empty function, so the record stays at three.
    for (QAction* a : other->actions())
        a->trigger();
    EXPECT_EQ(ran.size(), 3);
    other->close();

    // A delete that removes the card at once, from inside the menu's own action.
    QPointer<FieldEditor> doomed = host.add(QStringLiteral("TEXT"));
    // The lambda refers to the QPointer itself, which turns null as the card is deleted. The
    // editor is thus destroyed while its own menu entry is still being handled, and it must not
    // touch its members after the action returns.
    doomed->setActions({[&] { delete doomed.data(); }, {}, {}});
    QPointer<QMenu> last = doomed->openRowMenu();
    // Index 2 is the delete entry, as the list of texts above shows.
    last->actions().at(2)->trigger();
    EXPECT_FALSE(doomed);
    // The menu outlasting its card would be a leak, so it has to be gone once the event loop has
    // had a short turn to carry out deferred deletions.
    QTest::qWait(10);
    EXPECT_FALSE(last);
}

// Each case opens the dialog on a stored text, changes the date, the time, both or neither, and
// confirms. What is written always has minutes as its smallest unit, so confirming "2024-03-05
// 07:09:33" untouched still changes it to "2024-03-05 07:09".
TEST(FieldEditor, DateTimeDialogShowsTheStoredMomentAndWritesItBack)
{
    installAppTheme(*qApp);
    struct Case {
        const char* name;
        const char* stored;
        std::optional<QDate> newDate;
        std::optional<QTime> newTime;
        const char* written;
    };
    // An empty optional means that the picker for that part is not opened, so the part must come
    // through from the stored text. The compact "20240305" in the last case carries no time, and
    // both of its parts are replaced.
    const Case cases[] = {
        {"unchanged", "2024-03-05 07:09", {}, {}, "2024-03-05 07:09"},
        {"seconds are dropped", "2024-03-05 07:09:33", {}, {}, "2024-03-05 07:09"},
        {"only the time", "2024-03-05 07:09", {}, QTime(18, 30), "2024-03-05 18:30"},
        {"only the date", "2024-03-05 07:09", QDate(2025, 12, 31), {}, "2025-12-31 07:09"},
        {"both", "20240305", QDate(1999, 1, 2), QTime(0, 5), "1999-01-02 00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps the value under test at values[0] and leaves no dialog
        // of the previous case for waitForChild() to find.
        Host host;
        FieldEditor* editor = host.add(QStringLiteral("DATETIME"), QString::fromLatin1(c.stored));
        host.show();
        ASSERT_TRUE(editor->dateDisplay());
        EXPECT_FALSE(editor->valueLineEdit());
        editor->dateDisplay()->click();
        auto* dialog = waitForChild<DateTimeDialog>(host.window.get());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择日期时间"));
        if (QLatin1String(c.name) == QLatin1String("unchanged")) {
            EXPECT_EQ(dialog->dateText(), QStringLiteral("2024-03-05"));
            EXPECT_EQ(dialog->timeText(), QStringLiteral("07:09"));
        }
        if (c.newDate) {
            dialog->dateRow()->click();
            auto* picker = waitForChild<DatePickerDialog>(host.window.get());
            ASSERT_TRUE(picker);
            EXPECT_EQ(picker->calendar()->minimumDate(), QDate(1900, 1, 1));
            EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
            // The choice may reach the dialog only after the event loop has run, hence the wait on
            // its selection. A timeout is not reported there; the comparison of the date text
            // after it fails instead.
            picker->choose(*c.newDate);
            (void)QTest::qWaitFor([&] { return dialog->selection().date() == *c.newDate; }, 2000);
            EXPECT_EQ(dialog->dateText(), storedDateText(*c.newDate));
        }
        if (c.newTime) {
            dialog->timeRow()->click();
            auto* picker = waitForChild<TimePickerDialog>(host.window.get());
            ASSERT_TRUE(picker);
            picker->choose(*c.newTime);
            (void)QTest::qWaitFor([&] { return dialog->selection().time() == *c.newTime; }, 2000);
        }
        const QString before = host.values[0]->text();
        EXPECT_EQ(before, QString::fromLatin1(c.stored));  // nothing is written before "确定"
        dialog->okButton()->click();
        (void)QTest::qWaitFor([&] { return !host.window->findChild<DateTimeDialog*>(); }, 2000);
        EXPECT_EQ(host.values[0]->text(), QString::fromLatin1(c.written));
        EXPECT_EQ(editor->dateDisplayText(), QString::fromLatin1(c.written));
    }
}

// True when `date` is today, read before the picker opened or now: a test that runs across
// local midnight sees either day.
static bool isToday(const QDate& date, const QDate& before) { return date == before || date == QDate::currentDate(); }

// An unreadable text is shown as it is, and its picker opens on today. That fallback is only a
// starting point: leaving by cancel or reject must not write it over the stored text.
TEST(FieldEditor, DismissedPickersAndUnreadableDatesChangeNothing)
{
    Host host;
    FieldEditor* moment = host.add(QStringLiteral("DATETIME"), QStringLiteral("下个世纪"));
    FieldEditor* expiry = host.add(QStringLiteral("EXPIRATION_DATE"), QStringLiteral("not a date"));
    host.show();
    EXPECT_EQ(expiry->dateDisplayText(), QStringLiteral("not a date"));

    QDate before = QDate::currentDate();
    moment->dateDisplay()->click();
    auto* dialog = waitForChild<DateTimeDialog>(host.window.get());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(isToday(dialog->selection().date(), before));
    dialog->cancelButton()->click();
    (void)QTest::qWaitFor([&] { return !host.window->findChild<DateTimeDialog*>(); }, 2000);
    EXPECT_EQ(host.values[0]->text(), QStringLiteral("下个世纪"));

    before = QDate::currentDate();
    expiry->dateDisplay()->click();
    auto* picker = waitForChild<DatePickerDialog>(host.window.get());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(isToday(picker->selectedDate(), before));
    picker->reject();  // the scrim or Escape
    (void)QTest::qWaitFor([&] { return !host.window->findChild<DatePickerDialog*>(); }, 2000);
    EXPECT_EQ(host.values[1]->text(), QStringLiteral("not a date"));
}

TEST(FieldEditor, EmptyExpirationDateShowsUnsetStartsTodayAndStoresThePickedDay)
{
    Host host;
    FieldEditor* expiry = host.add(QStringLiteral("EXPIRATION_DATE"));
    host.show();
    EXPECT_EQ(expiry->dateDisplayText(), QStringLiteral("未设置"));
    EXPECT_EQ(expiry->findChild<IconView*>()->code(), 0xE122u);

    const QDate before = QDate::currentDate();
    expiry->dateDisplay()->click();
    auto* picker = waitForChild<DatePickerDialog>(host.window.get());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(isToday(picker->selectedDate(), before));
    picker->choose(QDate(2031, 4, 9));
    (void)QTest::qWaitFor([&] { return !host.values[0]->text().isEmpty(); }, 2000);
    EXPECT_EQ(host.values[0]->text(), QStringLiteral("2031-04-09"));
    EXPECT_EQ(expiry->dateDisplayText(), QStringLiteral("2031-04-09"));

    // A stored date opens the picker on that day.
    expiry->dateDisplay()->click();
    // The first picker may still be closing. As waitForChild() goes on until what it finds is
    // visible, a hidden leftover does not end the wait.
    picker = waitForChild<DatePickerDialog>(host.window.get());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->selectedDate(), QDate(2031, 4, 9));
    picker->reject();
}

// Deletes both editors while their dialogs are open and then answers the dialogs. The values
// belong to the window and outlive the editors, and both start empty, so a result that still got
// through would be seen in them.
TEST(FieldEditor, APickerResultAfterTheEditorWentAwayIsDropped)
{
    Host host;
    QPointer<FieldEditor> expiry = host.add(QStringLiteral("EXPIRATION_DATE"));
    QPointer<FieldEditor> moment = host.add(QStringLiteral("DATETIME"));
    host.show();
    expiry->dateDisplay()->click();
    moment->dateDisplay()->click();
    // QPointers, because deleting an editor may take its dialog along at once or a little later.
    // The checks before each answer allow for both.
    QPointer<DatePickerDialog> picker = waitForChild<DatePickerDialog>(host.window.get());
    QPointer<DateTimeDialog> dialog = waitForChild<DateTimeDialog>(host.window.get());
    ASSERT_TRUE(picker && dialog);
    delete expiry.data();
    delete moment.data();
    // Answered in the moment between the card's removal and the dialogs' own.
    if (picker)
        picker->choose(QDate(2030, 1, 1));
    if (dialog)
        dialog->okButton()->click();
    (void)QTest::qWaitFor([&] { return !picker && !dialog; }, 2000);
    EXPECT_FALSE(picker);
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(host.values[0]->text().isEmpty());
    EXPECT_TRUE(host.values[1]->text().isEmpty());
}

TEST(FieldEditor, GeneratorUseWritesThePasswordIntoTheValue)
{
    Host host;
    FieldEditor* password = host.add(QStringLiteral("PASSWORD"), QStringLiteral("old"));
    host.show();
    password->generatorButton()->click();
    auto* generator = waitForChild<PasswordGeneratorDialog>(host.window.get());
    ASSERT_TRUE(generator);
    // Read before the button is pressed, as the dialog may be gone afterwards.
    const QString generated = generator->password();
    ASSERT_FALSE(generated.isEmpty());
    generator->useButton()->click();
    // Checked without a wait: the password has to be in the controller by the time the click
    // returns.
    EXPECT_EQ(host.values[0]->text(), generated);
    EXPECT_EQ(password->valueLineEdit()->text(), generated);
    EXPECT_TRUE(host.names[0]->text() == QStringLiteral("PASSWORD"));

    // Closing the generator changes nothing; a use after the card went away is dropped.
    password->generatorButton()->click();
    generator = waitForChild<PasswordGeneratorDialog>(host.window.get());
    ASSERT_TRUE(generator);
    generator->closeButton()->click();
    EXPECT_EQ(host.values[0]->text(), generated);
    (void)QTest::qWaitFor([&] { return !host.window->findChild<PasswordGeneratorDialog*>(); }, 2000);
    password->generatorButton()->click();
    QPointer<PasswordGeneratorDialog> late = waitForChild<PasswordGeneratorDialog>(host.window.get());
    ASSERT_TRUE(late);
    // The controller outlives the card, so a use that was still carried out would replace the
    // value with the password of this newly opened dialog.
    delete password;
    if (late)
        late->useButton()->click();
    EXPECT_EQ(host.values[0]->text(), generated);
}

TEST(FieldEditor, ScannedTextReplacesTheValueAndLeavingTheScanChangesNothing)
{
    Host host;
    QPointer<FieldEditor> totp = host.add(QStringLiteral("TOTP"), QStringLiteral("OLDSECRET"));
    host.show();
    const QString uri = QStringLiteral("otpauth://totp/a?secret=JBFHX9CSUMMI2IFV");

    bool done = false;
    // The lambda captures nothing and takes what it needs as parameters, which are copied into the
    // coroutine frame. Captures would live in the temporary lambda object, which is gone while the
    // coroutine still waits for the scan. The returned QCoro task may be dropped, as the coroutine
    // starts at once and runs on without it.
    [](QPointer<FieldEditor> editor, bool* finished) -> QCoro::Task<void> {
        co_await editor->scanQrIntoField();
        *finished = true;
    }(totp, &done);
    auto* page = waitForChild<QrScanPage>(host.window.get());
    ASSERT_TRUE(page);
    page->closeWithoutResult();
    // The flag is set only after scanQrIntoField() has finished, so the value is compared when
    // nothing more can be written by this scan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
    EXPECT_EQ(host.values[0]->text(), QStringLiteral("OLDSECRET"));

    done = false;
    [](QPointer<FieldEditor> editor, bool* finished) -> QCoro::Task<void> {
        co_await editor->scanQrIntoField();
        *finished = true;
    }(totp, &done);
    (void)QTest::qWaitFor(
        [&] {
            // The page of the first scan may still be in the tree, and waitForChild() could return
            // it. Asking for a page that is not finished makes sure that the second scan is the
            // one answered.
            page = host.window->findChild<QrScanPage*>();
            return page && !page->isFinished();
        },
        2000);
    ASSERT_TRUE(page && !page->isFinished());
    page->onQrDetected(BarcodeCapture{ScannedBarcode{uri}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
    // The scanned text is stored whole, as the full URI and not just the secret inside it.
    EXPECT_EQ(host.values[0]->text(), uri);
    EXPECT_EQ(totp->valueLineEdit()->text(), uri);
}

// TAMSORA_ITEM_SHOTS names a folder for the pictures; without it the column is still laid
// out and checked: every editor and its inputs stay inside the window.
TEST(FieldEditor, AColumnOfEditorsLaysOutAtTwoWidthsInBothThemes)
{
    const QString folder = test::themedPicturesFolder("TAMSORA_ITEM_SHOTS");
    const std::pair<const char*, const char*> rows[] = {
        {"USERNAME", "alice@example.com"},
        {"PASSWORD", "correct horse"},
        {"URL", "https://example.com/login"},
        {"TOTP", "JBFHX9CSUMMI2IFV"},
        {"CVV", "123"},
        {"NOTES", "第一行备注\n第二行备注"},
        {"EXPIRATION_DATE", ""},
        {"DATETIME", "2024-03-05 07:09"},
        {"SECURITY_QUESTION", "小学的名字"},
    };
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // Set before the editors are built, so that they and the background below start out with
        // this theme's colours.
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        const QString theme = test::themeName(brightness);
        for (const int width : {700, 1500}) {
            SCOPED_TRACE(width);
            Host host;
            host.window->setAutoFillBackground(true);
            QPalette background = host.window->palette();
            background.setColor(QPalette::Window, paletteOf().backgroundBase);
            host.window->setPalette(background);
            const auto metrics = computeLayoutMetrics(width);
            // Centres a column of the dialog's width and keeps at least 16 pixels on each side. If
            // dialogWidth were 600, a window of 700 would get margins of 50 and one of 1500
            // margins of 450; at 690 the 5 left over would be raised to 16.
            const int side = std::max(16, (width - int(metrics.dialogWidth)) / 2);
            host.column->setContentsMargins(side, 24, side, 24);
            host.column->setSpacing(12);
            for (const auto& [type, value] : rows)
                host.add(QString::fromLatin1(type), QString::fromUtf8(value));
            host.column->addStretch(1);
            // The height comes from the finished column, margins and rows included, so no editor
            // is squeezed and the containment checks below really test the width.
            host.window->resize(width, host.column->sizeHint().height());
            host.show();
            QTest::qWait(30);
            for (FieldEditor* editor : host.window->findChildren<FieldEditor*>()) {
                // An editor's own rectangle is relative to its parent, so it is mapped to window
                // coordinates before the comparison.
                const QRect inWindow(editor->mapTo(host.window.get(), QPoint()), editor->size());
                EXPECT_TRUE(host.window->rect().contains(inWindow)) << editor->fieldType().toStdString();
                for (QWidget* part : {static_cast<QWidget*>(editor->nameInput()), editor->valueBox(),
                                      static_cast<QWidget*>(editor->menuButton())}) {
                    EXPECT_TRUE(editor->rect().contains(QRect(part->mapTo(editor, QPoint()), part->size())))
                        << editor->fieldType().toStdString();
                }
            }
            // Grabbed even when no folder is given, so that painting every row is exercised in
            // each run.
            const QPixmap shot = host.window->grab();
            ASSERT_FALSE(shot.isNull());
            if (!folder.isEmpty()) {
                EXPECT_TRUE(shot.save(folder + QStringLiteral("/editor-%1-%2.png").arg(theme).arg(width)));
            }

            auto* moment = host.window->findChild<FieldEditor*>(QStringLiteral("fieldEditor_DATETIME"));
            moment->dateDisplay()->click();
            auto* dialog = waitForChild<DateTimeDialog>(host.window.get());
            ASSERT_TRUE(dialog);
            QTest::qWait(30);
            if (!folder.isEmpty()) {
                EXPECT_TRUE(host.window->grab().save(
                    folder + QStringLiteral("/editor-datetime-%1-%2.png").arg(theme).arg(width)));
            }
            dialog->dateRow()->click();
            auto* picker = waitForChild<DatePickerDialog>(host.window.get());
            ASSERT_TRUE(picker);
            QTest::qWait(30);
            // The card is measured, not the whole picker, since it is the part that has to fit
            // into the narrow window too.
            EXPECT_TRUE(host.window->rect().contains(
                QRect(picker->card()->mapTo(host.window.get(), QPoint()), picker->card()->size())));
            if (!folder.isEmpty() && width == 700) {
                EXPECT_TRUE(host.window->grab().save(folder + QStringLiteral("/editor-datepicker-%1.png").arg(theme)));
            }
            // The date picker is closed first, as the time picker is opened from the same dialog
            // beneath it.
            picker->reject();
            dialog->timeRow()->click();
            auto* clock = waitForChild<TimePickerDialog>(host.window.get());
            ASSERT_TRUE(clock);
            QTest::qWait(30);
            if (!folder.isEmpty() && width == 700) {
                EXPECT_TRUE(host.window->grab().save(folder + QStringLiteral("/editor-timepicker-%1.png").arg(theme)));
            }
            clock->reject();
            dialog->reject();
            // Gives the rejected dialogs a turn of the event loop to finish closing before the
            // host and its window are destroyed at the end of this pass.
            QTest::qWait(10);
        }
    }
    // The theme is shared through currentTheme(), so it is put back to light for tests that run
    // later in the same process.
    currentTheme().setTheme(Brightness::light, std::nullopt);
}
