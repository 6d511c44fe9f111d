#pragma once
// The "用户" page of the settings sheet: the signed-in account, the password
// change, the signed-in devices and "注销退出"; and the password change page
// itself.

#include "api/records/UserInfo.h"
#include "core/service/AccountCalls.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

namespace tamsora {

struct AppContext;
class PasswordField;
class TextLabel;
class UserState;

// The account name shown: the phone of the user info opened, or "已登录用户"
// when there is no user info or it opens to nothing.
QString accountDisplayName(const std::optional<UserInfo>& userInfo);

// The round avatar of radius 24 on primary: the picture at the account's avatar
// address when that is an https address that loaded within the size cap, else
// the person icon.
class AccountAvatar : public QWidget {
    Q_OBJECT
public:
    explicit AccountAvatar(QWidget* parent = nullptr);
    void setAddress(const QString& address);
    bool showsPicture() const { return !picture_.isNull(); }
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString address_;
    QPixmap picture_;
};

// The "账户信息" section; follows UserState.
class AccountInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit AccountInfoCard(UserState* userState, QWidget* parent = nullptr);
    TextLabel* nameLabel() const { return name_; }
    AccountAvatar* avatar() const { return avatar_; }

private:
    void refresh();

    UserState* userState_;
    AccountAvatar* avatar_;
    TextLabel* name_;
};

class UserSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit UserSettingsPage(AppContext* context = nullptr, QWidget* parent = nullptr);
    AccountInfoCard* accountCard() const { return card_; }

    void openChangePassword();
    void openLoginDevices();
    void signOut();

private:
    AppContext* context_;
    AccountInfoCard* card_;
};

// Changes the account password: both texts sealed for the service, sent with
// the user's bearer token on the client that lets a 401 through. Success: a
// reply without a body, or data true. Failure texts: "当前密码错误" for a 401,
// else "修改密码失败: " and the reason.
QCoro::Task<AccountStatus> changeAccountPassword(QString currentPassword, QString newPassword);

class ChangePasswordPage : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordPage(QWidget* parent = nullptr);

    PasswordField* currentField() const { return current_; }
    PasswordField* newField() const { return new_; }
    PasswordField* confirmField() const { return confirm_; }
    QPushButton* submitButton() const { return submit_; }
    bool isBusy() const { return busy_; }

    QCoro::Task<void> submit();

private:
    void setBusy(bool busy);

    PasswordField* current_;
    PasswordField* new_;
    PasswordField* confirm_;
    QPushButton* submit_;
    bool busy_ = false;
    // Whether the button had the focus when it turned busy, so that it gets it back.
};

}  // namespace tamsora
