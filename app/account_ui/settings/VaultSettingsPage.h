#pragma once
// The "密码库" page of the settings sheet, acting on the vault open now: sync,
// the auto-lock and clipboard options (applied and stored at once), import and
// export, leaving the vault, and deleting it after a second confirmation.

#include "shell/design/OverlayDialog.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace tamsora {

struct AppContext;
class LabeledTextField;
class PasswordField;
class SettingsDropDown;
class SettingsRow;
class TextLabel;

// The sync row's time: "HH:mm:ss" within a day of now (either way), else
// "yyyy-MM-dd HH:mm", in local time.
QString formatLastSyncTime(const QDateTime& moment, const QDateTime& now = QDateTime::currentDateTime());

struct VaultSettingsOptions {
    // The "生物识别管理" row; only where the platform has biometric unlock.
    bool showBiometrics;
    VaultSettingsOptions();
};

class VaultSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit VaultSettingsPage(AppContext* context = nullptr, VaultSettingsOptions options = {},
                               QWidget* parent = nullptr);

    SettingsRow* syncRow() const { return syncRow_; }
    SettingsDropDown* timeoutChooser() const { return timeout_; }
    SettingsDropDown* clipboardChooser() const { return clipboard_; }
    bool isSyncing() const { return syncing_; }
    // The rows by title, for checks.
    SettingsRow* row(const QString& title) const;

    QCoro::Task<void> syncVaultNow();
    void exitCurrentVault();
    QCoro::Task<void> confirmDeleteVault();
    void openBiometricManagement();
    void exportVault();
    void importItems();

private:
    void rebuildSyncRow();
    void showOptions();

    AppContext* context_;
    QVBoxLayout* syncHolder_;
    SettingsRow* syncRow_ = nullptr;
    SettingsDropDown* timeout_;
    SettingsDropDown* clipboard_;
    bool syncing_ = false;
};

// Deletes the open vault after its name and master password were typed again.
// Closes with Accepted only once the vault was deleted.
class DeleteVaultDialog : public OverlayDialog {
    Q_OBJECT
public:
    explicit DeleteVaultDialog(QWidget* context, AppContext* appContext = nullptr);

    LabeledTextField* nameField() const { return name_; }
    PasswordField* passwordField() const { return password_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString errorText() const;
    bool isBusy() const { return busy_; }

    QCoro::Task<void> submitDeleteVault();

protected:
    bool mayClose() const override { return !busy_; }

private:
    void setBusy(bool busy);
    void setError(const QString& text);

    AppContext* context_;
    LabeledTextField* name_;
    PasswordField* password_;
    TextLabel* error_;
    QPushButton* cancel_;
    QPushButton* delete_;
    bool busy_ = false;
};

}  // namespace tamsora
