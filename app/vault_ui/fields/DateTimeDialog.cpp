/*
 * Supplies date, time and combined pickers whose result a coroutine can await, together with the
 * text forms of a date and a moment. The free functions pickDate(), pickTime() and
 * pickDateAndTime() create a dialog and pass it to runPicker(), which waits for it, reads the
 * value if it was accepted and disposes of it. The combined dialog holds its value in selection_
 * and calls the first two functions from its rows, replacing one half of the value and then
 * refreshing both labels.
 */
#include "vault_ui/fields/DateTimeDialog.h"

#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/ClickableSurface.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/DialogAwait.h"
#include "shell/design/IconView.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tamsora {

namespace {

constexpr int kPickerWidth = 400;
constexpr int kDateTimeWidth = 400;

// Pads to at least two digits: 7 becomes "07", 12 stays "12".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// "取消" and "确定" at the end of a dialog's column.
void addDialogActions(OverlayDialog* dialog, QPushButton*& cancel, QPushButton*& ok)
{
    // Sets the caller's two pointers; choose() in the date and time pickers later presses OK
    // through them. The row goes to the end of the column, so this must be called after the
    // dialog's other content has been added.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 16, 0, 0);
    row->addStretch(1);
    cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    styleTextButton(cancel);
    ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("okButton"));
    stylePrimaryButton(ok);
    row->addWidget(cancel);
    row->addSpacing(8);
    row->addWidget(ok);
    dialog->contentLayout()->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
}

// The calendar in the palette's colours: no toolkit blue bar, no red weekends, our arrows.
void styleCalendar(QCalendarWidget* calendar)
{
    const AppPalette& p = paletteOf();
    // Colours are written into the sheet as plain text, so nothing here follows the palette by
    // itself and the whole function has to run again on a theme change. The ids and child types
    // belong to QCalendarWidget's internal widgets.
    calendar->setStyleSheet(
        QStringLiteral("#qt_calendar_navigationbar { background: %3; }"
                       "QCalendarWidget QToolButton { color: %1; background: transparent; border: none; "
                       "font-weight: 600; padding: 4px 8px; border-radius: 8px; }"
                       "QCalendarWidget QToolButton:hover { background: %2; }"
                       "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }"
                       "QCalendarWidget QSpinBox { color: %1; background: %3; selection-background-color: %4; }"
                       "QCalendarWidget QAbstractItemView { background: %3; color: %1; outline: none; "
                       "selection-background-color: %4; selection-color: %5; }"
                       "QCalendarWidget QAbstractItemView:disabled { color: %6; }")
            .arg(cssColor(p.textPrimary), cssColor(p.primarySubtle), cssColor(p.backgroundElevated),
                 cssColor(p.primary), cssColor(p.onPrimary), cssColor(p.textTertiary)));
    // QCalendarWidget paints the weekday names and the weekend days from text formats, so these
    // are coloured here in addition to the sheet. Saturday and Sunday get the normal text colour
    // in place of their default red.
    QTextCharFormat header;
    header.setForeground(p.textSecondary);
    header.setBackground(p.backgroundElevated);
    calendar->setHeaderTextFormat(header);
    QTextCharFormat day;
    day.setForeground(p.textPrimary);
    for (const Qt::DayOfWeek weekday : {Qt::Saturday, Qt::Sunday})
        calendar->setWeekdayTextFormat(weekday, day);
    const std::pair<const char*, char32_t> arrows[] = {{"qt_calendar_prevmonth", icons::arrowBackIosNewRounded},
                                                       {"qt_calendar_nextmonth", icons::chevronRightRounded}};
    // The buttons are found by the object names Qt gives them internally; where a name is not
    // found, the calendar keeps its own arrow.
    for (const auto& [name, icon] : arrows)
        if (auto* button = calendar->findChild<QToolButton*>(QLatin1String(name)))
            button->setIcon(AppIcons::icon(icon, &AppPalette::textSecondary));
}

// Replaces the whole style sheet from the current palette, so it can be called again on each theme
// change without leaving old colours behind.
void styleTimeEdit(QTimeEdit* edit)
{
    const AppPalette& p = paletteOf();
    edit->setStyleSheet(
        QStringLiteral("QTimeEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; "
                       "padding: 0 12px; selection-background-color: %4; selection-color: %5; }"
                       "QTimeEdit:focus { border: 2px solid %4; }")
            .arg(cssColor(p.backgroundSunken), cssColor(p.textPrimary), cssColor(p.border), cssColor(p.primary),
                 cssColor(p.onPrimary)));
}

TextLabel* addTitle(OverlayDialog* dialog, const QString& title)
{
    auto* label = new TextLabel(title, AppTypography::titleSmall.withWeight(600), ColorRef(&AppPalette::textPrimary));
    dialog->contentLayout()->addWidget(label);
    dialog->contentLayout()->addSpacing(16);
    return label;
}

// One tappable row of the date-time dialog: icon, name, and the current value at its end.
ClickableSurface* makeRow(char32_t icon, const QString& name, TextLabel*& value)
{
    // The value label is handed back empty through the reference; showSelection() fills it later.
    auto* row = new ClickableSurface;
    row->setRadius(12);
    row->setFill(&AppPalette::backgroundSunken, &AppPalette::backgroundSunken);
    row->setAccessibleName(name);
    row->setMinimumHeight(56);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    auto* glyph = new IconView(icon, 24, &AppPalette::primary, row);
    auto* label = new TextLabel(name, AppTypography::bodyLarge, ColorRef(&AppPalette::textPrimary), row);
    value = new TextLabel(QString(), AppTypography::labelLarge, ColorRef(&AppPalette::textPrimary), row);
    // The glyph and labels lie on top of the row, and the row is what emits clicked, so mouse
    // input on them has to get through to it.
    for (QWidget* w : std::initializer_list<QWidget*>{glyph, label, value})
        ClickableSurface::passThrough(w);
    layout->addWidget(glyph, 0, Qt::AlignVCenter);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(value, 0, Qt::AlignVCenter);
    return row;
}

template <typename T, typename Dialog, typename Read>
QCoro::Task<std::optional<T>> runPicker(Dialog* created, Read read)
{
    // Takes over the dialog, which must be on the heap. It may be destroyed during the wait, for
    // instance with its parent, so only the QPointer is used after the await; in that case, as
    // after a cancel, the result is empty.
    QPointer<Dialog> dialog = created;
    const int result = co_await openAndAwait(dialog.data());
    std::optional<T> value;
    if (dialog) {
        // The value is read before deletion is scheduled. deleteLater() keeps the dialog alive
        // until the event loop runs again, which matters when the coroutine is resumed from one of
        // the dialog's own signals.
        if (result == QDialog::Accepted)
            value = read(*dialog);
        dialog->deleteLater();
    }
    co_return value;
}

}  // namespace

// Fixed widths make the texts of years 1 to 9999 sort by date: 5 March 987 gives "0987-03-05". An
// invalid QDate has zero parts and gives "0000-00-00".
QString storedDateText(QDate date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(date.month()), twoDigits(date.day()));
}

// Seconds are cut off, not rounded, and no time zone is written: 09:07:45 on 5 March 2024 gives
// "2024-03-05 09:07".
QString storedDateTimeText(const QDateTime& moment)
{
    const QTime t = moment.time();
    return storedDateText(moment.date()) + QLatin1Char(' ') + twoDigits(t.hour()) + QLatin1Char(':')
           + twoDigits(t.minute());
}

DatePickerDialog::DatePickerDialog(QWidget* context, QDate start, QDate first, QDate last)
    : OverlayDialog(context, kPickerWidth, true)
{
    setObjectName(QStringLiteral("datePickerDialog"));
    setWindowTitle(QStringLiteral("选择日期"));
    addTitle(this, QStringLiteral("选择日期"));
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar_->setFont(fontFor(AppTypography::bodyMedium));
    styleCalendar(calendar_);
    // Runs the styling again for a new theme. The QPointer makes the callback do nothing if it
    // comes after the calendar is gone.
    onThemeChange(calendar_, [calendar = QPointer<QCalendarWidget>(calendar_)] {
        if (calendar)
            styleCalendar(calendar);
    });
    // The range is set first so that the start is checked against it; a start outside it ends at
    // the nearer limit.
    calendar_->setDateRange(first, last);
    calendar_->setSelectedDate(start);
    calendar_->setMinimumHeight(260);
    contentLayout()->addWidget(calendar_, 1);
    addDialogActions(this, cancel_, ok_);
    // A double click (or Return) on a day picks it at once, as on the platform's pickers.
    connect(calendar_, &QCalendarWidget::activated, this, [this] { accept(); });
}

QDate DatePickerDialog::selectedDate() const { return calendar_->selectedDate(); }

// Goes through the OK button, so a choice made in code ends the dialog by the same path as a
// click: accept(), after which runPicker() reads selectedDate().
void DatePickerDialog::choose(QDate date)
{
    calendar_->setSelectedDate(date);
    ok_->click();
}

TimePickerDialog::TimePickerDialog(QWidget* context, QTime start) : OverlayDialog(context, kPickerWidth, true)
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setWindowTitle(QStringLiteral("选择时间"));
    addTitle(this, QStringLiteral("选择时间"));
    edit_ = new QTimeEdit;
    edit_->setObjectName(QStringLiteral("timePickerEdit"));
    edit_->setDisplayFormat(QStringLiteral("HH:mm"));
    // Only hour and minute go in, so a start of 14:30:45 becomes 14:30:00 and the steppers carry
    // no hidden seconds along.
    edit_->setTime(QTime(start.hour(), start.minute()));
    edit_->setFont(fontFor(AppTypography::headlineLarge));
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setMinimumHeight(64);
    edit_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Lets stepping inside the field go round, from hour 23 to 00, as the stepper buttons do
    // through addSecs().
    edit_->setWrapping(true);
    styleTimeEdit(edit_);
    onThemeChange(edit_, [edit = QPointer<QTimeEdit>(edit_)] {
        if (edit)
            styleTimeEdit(edit);
    });
    // Steppers for the hour (left) and the minute (right); typing and the wheel work too.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const auto stepper = [this](int seconds, const QString& name) {
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        const std::pair<char32_t, int> steps[] = {{icons::keyboardArrowUpRounded, seconds},
                                                  {icons::keyboardArrowDownRounded, -seconds}};
        for (const auto& [icon, by] : steps) {
            auto* button = new IconButton(icon, QString(), &AppPalette::textSecondary);
            button->setSizes(32, 24);
            // Built from the unit and the sign of the step, so the hour column has 小时加一 and 小时减一.
            button->setAccessibleName(name + (by > 0 ? QStringLiteral("加一") : QStringLiteral("减一")));
            // QTime::addSecs() carries from minute to hour and wraps at midnight: 09:59 plus 60 is
            // 10:00, 23:30 plus 3600 is 00:30, and 00:00 minus 60 is 23:59. The step is copied
            // into the lambda, since the array is gone when the button is clicked.
            connect(button, &QAbstractButton::clicked, this,
                    [this, by = by] { edit_->setTime(edit_->time().addSecs(by)); });
            column->addWidget(button);
        }
        return column;
    };
    row->addLayout(stepper(3600, QStringLiteral("小时")));
    row->addWidget(edit_, 1);
    row->addLayout(stepper(60, QStringLiteral("分钟")));
    contentLayout()->addLayout(row);
    addDialogActions(this, cancel_, ok_);
}

// Drops anything below the minute, which matters for a time with seconds given to choose().
QTime TimePickerDialog::selectedTime() const
{
    const QTime t = edit_->time();
    return QTime(t.hour(), t.minute());
}

void TimePickerDialog::showEvent(QShowEvent* event)
{
    OverlayDialog::showEvent(event);
    // The time itself, not the first stepper, takes the keys.
    edit_->setFocus(Qt::OtherFocusReason);
}

void TimePickerDialog::choose(QTime time)
{
    edit_->setTime(time);
    ok_->click();
}

// The start is held unchanged, seconds included, until a pick rebuilds selection_ to whole
// minutes.
DateTimeDialog::DateTimeDialog(QWidget* context, QDateTime start)
    : OverlayDialog(context, kDateTimeWidth, true), selection_(std::move(start))
{
    setObjectName(QStringLiteral("dateTimeDialog"));
    setWindowTitle(QStringLiteral("选择日期时间"));
    addTitle(this, QStringLiteral("选择日期时间"));
    dateRow_ = makeRow(icons::calendarToday, QStringLiteral("日期"), dateValue_);
    dateRow_->setObjectName(QStringLiteral("dateRow"));
    timeRow_ = makeRow(icons::accessTime, QStringLiteral("时间"), timeValue_);
    timeRow_->setObjectName(QStringLiteral("timeRow"));
    contentLayout()->addWidget(dateRow_);
    contentLayout()->addSpacing(8);
    contentLayout()->addWidget(timeRow_);
    addDialogActions(this, cancel_, ok_);
    // The lambdas drop the returned task. A QCoro task starts at once and runs on without its
    // handle, so the picker still opens and its result is applied when it ends.
    connect(dateRow_, &QAbstractButton::clicked, this, [this] { pickDate(); });
    connect(timeRow_, &QAbstractButton::clicked, this, [this] { pickTime(); });
    // Has to come after both makeRow() calls, which set the labels it writes to.
    showSelection();
}

// Unlike in storedDateText(), the year is not padded: year 987 shows as "987-03-05".
QString DateTimeDialog::dateText() const
{
    const QDate d = selection_.date();
    return QString::number(d.year()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') + twoDigits(d.day());
}

QString DateTimeDialog::timeText() const
{
    const QTime t = selection_.time();
    return twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
}

void DateTimeDialog::showSelection()
{
    dateValue_->setText(dateText());
    timeValue_->setText(timeText());
}

QCoro::Task<void> DateTimeDialog::pickDate()
{
    // The dialog can be gone when the wait ends, so from then on members are reached only through
    // this pointer, and only after it was tested.
    QPointer<DateTimeDialog> self(this);
    // The qualifier is needed: inside the class, the plain name means this member, which takes no
    // arguments.
    auto task = tamsora::pickDate(this, selection_.date());
    const std::optional<QDate> picked = co_await std::move(task);
    if (!self || !picked)
        co_return;
    // The time is read after the wait, so the half that stays is the current one. Picking 1 April
    // over 2024-03-05 09:07:45 gives 2024-04-01 09:07:00.
    const QTime t = self->selection_.time();
    self->selection_ = QDateTime(*picked, QTime(t.hour(), t.minute()));
    self->showSelection();
}

QCoro::Task<void> DateTimeDialog::pickTime()
{
    QPointer<DateTimeDialog> self(this);
    auto task = tamsora::pickTime(this, selection_.time());
    const std::optional<QTime> picked = co_await std::move(task);
    if (!self || !picked)
        co_return;
    // Only a QTime comes back, so the date stays even if stepping in the picker went past
    // midnight: 23:30 on 5 March, stepped up an hour, gives 00:30 on 5 March.
    self->selection_ = QDateTime(self->selection_.date(), QTime(picked->hour(), picked->minute()));
    self->showSelection();
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate start)
{
    // The dialog is built without a range here, so its constructor's default limits apply.
    auto task = runPicker<QDate>(new DatePickerDialog(context, start),
                                 [](const DatePickerDialog& d) { return d.selectedDate(); });
    const std::optional<QDate> picked = co_await std::move(task);
    co_return picked;
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime start)
{
    auto task = runPicker<QTime>(new TimePickerDialog(context, start),
                                 [](const TimePickerDialog& d) { return d.selectedTime(); });
    const std::optional<QTime> picked = co_await std::move(task);
    co_return picked;
}

QCoro::Task<std::optional<QDateTime>> pickDateAndTime(QWidget* context, QDateTime start)
{
    // Picks made in the rows change only the dialog's own selection. They reach the caller when
    // the outer OK is pressed; cancelling there discards both halves.
    auto task = runPicker<QDateTime>(new DateTimeDialog(context, std::move(start)),
                                     [](const DateTimeDialog& d) { return d.selection(); });
    const std::optional<QDateTime> picked = co_await std::move(task);
    co_return picked;
}

}  // namespace tamsora
