#pragma once
// The pickers of the date fields, drawn in the window: a calendar for one date between a
// first and a last date, a time of day, and "选择日期时间", which combines the two into one
// moment (minutes, no seconds). Each can be found among the window's children and answered
// by a test like by a user.

#include "shell/design/OverlayDialog.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <qcoro/qcorotask.h>

#include <optional>

class QCalendarWidget;
class QPushButton;
class QTimeEdit;

namespace tamsora {

class ClickableSurface;
class TextLabel;

// The range every date field offers.
inline QDate firstPickableDate() { return QDate(1900, 1, 1); }
inline QDate lastPickableDate() { return QDate(2100, 1, 1); }

class DatePickerDialog : public OverlayDialog {
    Q_OBJECT
public:
    // A start date outside the range is handed to the calendar as it is (the calendar keeps
    // its selection inside the range).
    DatePickerDialog(QWidget* context, QDate start, QDate first = firstPickableDate(), QDate last = lastPickableDate());

    QCalendarWidget* calendar() const { return calendar_; }
    QDate selectedDate() const;
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* okButton() const { return ok_; }
    // Selects the date and confirms it, as a tap on a day and then "确定" would.
    void choose(QDate date);

private:
    QCalendarWidget* calendar_;
    QPushButton* cancel_;
    QPushButton* ok_;
};

class TimePickerDialog : public OverlayDialog {
    Q_OBJECT
public:
    TimePickerDialog(QWidget* context, QTime start);

    QTimeEdit* timeEdit() const { return edit_; }
    // Hour and minute only.
    QTime selectedTime() const;
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* okButton() const { return ok_; }
    void choose(QTime time);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTimeEdit* edit_;
    QPushButton* cancel_;
    QPushButton* ok_;
};

class DateTimeDialog : public OverlayDialog {
    Q_OBJECT
public:
    DateTimeDialog(QWidget* context, QDateTime start);

    QDateTime selection() const { return selection_; }
    // The rows' texts: the date as year-MM-dd (year unpadded), the time as HH:mm.
    QString dateText() const;
    QString timeText() const;
    ClickableSurface* dateRow() const { return dateRow_; }
    ClickableSurface* timeRow() const { return timeRow_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* okButton() const { return ok_; }

    // What a tap on the rows runs: opens the date (or time) picker at the selection and
    // takes a picked value into it, dropping the seconds.
    QCoro::Task<void> pickDate();
    QCoro::Task<void> pickTime();

private:
    void showSelection();

    QDateTime selection_;
    ClickableSurface* dateRow_;
    ClickableSurface* timeRow_;
    TextLabel* dateValue_;
    TextLabel* timeValue_;
    QPushButton* cancel_;
    QPushButton* ok_;
};

// Each shows its dialog over the window of `context` and gives the confirmed value, or none
// when it was dismissed (or its window went away).
QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate start);
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime start);
QCoro::Task<std::optional<QDateTime>> pickDateAndTime(QWidget* context, QDateTime start);

// "yyyy-MM-dd" and "yyyy-MM-dd HH:mm" with the year padded to four digits.
QString storedDateText(QDate date);
QString storedDateTimeText(const QDateTime& moment);

}  // namespace tamsora
