#pragma once
// The field-level change log of one item, newest first, with sealed values masked until
// revealed one by one.
//
// The log is read through the shared ItemListState (fetchDecryptedHistory): values arrive
// opened from the service's envelope, sealed ones opened with the vault key; entries that do
// not open, and entries whose old and new values are equal, are not shown.

#include "api/records/PasswordItemLogOut.h"
#include "shell/design/AppPalette.h"
#include "shell/design/OverlayDialog.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QStackedWidget;
class QScrollArea;
class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace tamsora {

class IconButton;
class ItemListState;
class StatusChip;
class TextLabel;

// Action code -> label ("CREATE" -> "创建", ...).
struct HistoryActionLabels {
    static std::optional<QString> find(const QString& code);
};

// Field type code -> label ("PASSWORD" -> "密码", ...). Keyed by its own codes, which are
// not all those of the field type catalogue: a catalogue code it lacks (NOTES, CVV, ...) is
// shown as the code itself.
struct HistoryFieldLabels {
    static std::optional<QString> find(const QString& code);
};

// The action's label, else the action as it came.
QString historyActionText(const QString& action);
// The field's label (or the field type, or "项目"), then " · " and the new name, else the
// old one, when there is one.
QString historyFieldText(const PasswordItemLogOut& entry);
// "yyyy-MM-dd HH:mm" in local time; created_at up to 10^12 is seconds, above it
// milliseconds; "—" below 1.
QString historyTimeText(qint64 createdAt);
// error for DELETE, success for CREATE, else primary.
AppPalette::Token historyEntryColor(const QString& action);

// One value of a change: an optional label, then the value in the monospace style. A
// sensitive line is masked until its own reveal button is pressed.
class HistoryValueLine : public QWidget {
    Q_OBJECT
public:
    static inline const QString kMask = QStringLiteral("••••••••");

    HistoryValueLine(std::optional<QString> label, QString value, AppPalette::Token color, bool sensitive,
                     QWidget* parent = nullptr);

    bool isSensitive() const { return sensitive_; }
    bool isRevealed() const { return revealed_; }
    bool isMasked() const { return sensitive_ && !revealed_; }
    void setRevealed(bool revealed);

    TextLabel* labelView() const { return label_; }  // null without a label
    TextLabel* valueView() const { return value_; }
    IconButton* revealButton() const { return reveal_; }  // null unless sensitive and not empty

private:
    void refresh();

    QString text_;
    bool sensitive_;
    bool revealed_ = false;
    TextLabel* label_ = nullptr;
    TextLabel* value_ = nullptr;
    IconButton* reveal_ = nullptr;
};

// The old and the new value of one entry in a sunken box.
class HistoryValueChange : public QWidget {
    Q_OBJECT
public:
    HistoryValueChange(const QString& oldValue, const QString& newValue, AppPalette::Token color, bool sensitive,
                       QWidget* parent = nullptr);

    HistoryValueLine* oldLine() const { return old_; }
    HistoryValueLine* newLine() const { return new_; }
    QWidget* lockIcon() const { return lock_; }  // null unless sensitive

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HistoryValueLine* old_;
    HistoryValueLine* new_;
    QWidget* lock_ = nullptr;
};

// One entry: the action badge, the field label and the time, then the change.
class ItemHistoryEntry : public QWidget {
    Q_OBJECT
public:
    explicit ItemHistoryEntry(const PasswordItemLogOut& entry, QWidget* parent = nullptr);

    StatusChip* badge() const { return badge_; }
    TextLabel* fieldLabel() const { return field_; }
    TextLabel* timeLabel() const { return time_; }
    HistoryValueChange* change() const { return change_; }  // null when old equals new

private:
    StatusChip* badge_;
    TextLabel* field_;
    TextLabel* time_;
    HistoryValueChange* change_ = nullptr;
};

class ItemHistoryDialog : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 630;
    static constexpr double kHeightShare = 0.7;

    enum class Body { loading, error, empty, list };

    // Starts loading at once. `context` is a widget of the window the dialog covers.
    ItemHistoryDialog(QWidget* context, qint64 itemId, QString itemName);

    // (Re)loads the entries; a result that arrives after the dialog went is dropped.
    QCoro::Task<void> loadItemHistory();

    bool isLoading() const { return loading_; }
    std::optional<QString> errorText() const { return error_; }
    const QList<PasswordItemLogOut>& entries() const { return entries_; }
    Body body() const;

    TextLabel* titleLabel() const { return title_; }
    TextLabel* subtitleLabel() const { return subtitle_; }
    IconButton* closeButton() const { return close_; }
    QPushButton* retryButton() const { return retry_; }
    TextLabel* errorMessageLabel() const { return errorMessage_; }
    QScrollArea* listArea() const { return listArea_; }
    QList<ItemHistoryEntry*> entryViews() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void fitHeight();
    ItemListState* itemListState() const;

    QPointer<QWidget> context_;
    qint64 itemId_;
    QString itemName_;
    bool loading_ = true;
    std::optional<QString> error_;
    QList<PasswordItemLogOut> entries_;

    QWidget* surface_;
    TextLabel* title_;
    TextLabel* subtitle_;
    IconButton* close_;
    QStackedWidget* stack_;
    QWidget* loadingPage_;
    QWidget* errorPage_;
    QWidget* emptyPage_;
    TextLabel* errorMessage_;
    QPushButton* retry_;
    QScrollArea* listArea_;
    QWidget* listContent_ = nullptr;
};

// Shows the dialog over the window of `context` and returns at once.
void showItemHistoryDialog(QWidget* context, qint64 itemId, const QString& itemName);

}  // namespace tamsora
