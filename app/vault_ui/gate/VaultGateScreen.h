#pragma once
// The screen between the account sign-in and the vault workspace: it lists the account's
// vaults, preselects one (the last used, else the default, else the newest), unlocks it with
// the master password or biometrics, leads to the create-vault form and to signing out.
// It holds no vault data: the list and the login belong to VaultListState.

#include "core/vault/VaultRecord.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QPushButton;
class QStackedWidget;

namespace tamsora {

struct AppContext;
class ActionButton;
class CreateVaultForm;
class IconButton;
class LoadErrorPanel;
class NoteBox;
class PageFrame;
class PasswordField;
class VaultAvatar;
class VaultListState;

class VaultGateScreen : public QWidget {
    Q_OBJECT

public:
    // Without a context, the context of the mounted navigator.
    explicit VaultGateScreen(AppContext* context = nullptr, QWidget* parent = nullptr);
    ~VaultGateScreen() override;

    enum class Page { loading, loadError, unlock, create };
    Page page() const;

    const std::optional<VaultRecord>& selectedVault() const { return selected_; }
    bool isUnlocking() const { return unlocking_; }
    bool isCreating() const { return creating_; }

    QComboBox* vaultChooser() const { return chooser_; }
    PasswordField* unlockPasswordField() const { return unlockPassword_; }
    ActionButton* unlockButton() const { return unlockButton_; }
    QPushButton* biometricButton() const { return biometricButton_; }
    QPushButton* createVaultLink() const { return createLink_; }
    NoteBox* verifyingNotice() const { return verifying_; }
    CreateVaultForm* createForm() const { return createForm_; }
    LoadErrorPanel* loadErrorPanel() const { return errorPanel_; }
    IconButton* logOutButton() const { return logOut_; }

    void selectVault(const VaultRecord& vault);
    QCoro::Task<void> unlockWithMasterPassword();
    QCoro::Task<void> unlockWithBiometrics();
    QCoro::Task<void> submitCreateVault();
    QCoro::Task<void> loadVaultsAndSelectLast();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void autoSelectVault(const QList<VaultRecord>& vaults);
    void showCreateForm(bool shown);
    // Shows one of the pages; the first field takes the focus when the focus was on the
    // screen (or nowhere).
    void showPage(QWidget* page, QWidget* firstField);
    void setUnlocking(bool unlocking);
    void setCreating(bool creating);
    void openWorkspace();
    QCoro::Task<void> refreshBiometricButton();
    // Both for the vault that was unlocked, whatever is selected by the time they run.
    QCoro::Task<void> offerBiometricEnrolment(qint64 vaultId, QString password);
    QCoro::Task<void> refreshSealedPasswordIfEnabled(qint64 vaultId, QString password);
    QCoro::Task<void> confirmAndLogOut();

    AppContext* context_;
    QPointer<VaultListState> vaultList_;

    std::optional<VaultRecord> selected_;
    std::optional<qint64> lastVaultId_;
    bool lastIdRead_ = false;
    bool autoSelected_ = false;
    bool createFormShown_ = false;
    bool unlocking_ = false;
    bool creating_ = false;
    bool reloading_ = false;
    bool unlockHidden_ = true;
    quint64 biometricCheck_ = 0;

    PageFrame* frame_;
    IconButton* logOut_;
    QStackedWidget* pages_;
    QWidget* loadingPage_;
    LoadErrorPanel* errorPanel_;
    QWidget* unlockPage_;
    QWidget* createPage_;
    VaultAvatar* avatar_;
    QWidget* avatarGap_;
    QComboBox* chooser_;
    PasswordField* unlockPassword_;
    QPushButton* biometricButton_;
    QWidget* biometricGap_;
    ActionButton* unlockButton_;
    QWidget* verifyingGap_;
    NoteBox* verifying_;
    QPushButton* createLink_;
    CreateVaultForm* createForm_;
};

}  // namespace tamsora
