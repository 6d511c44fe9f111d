#include "vault_ui/gate/VaultGateParts.h"

#include "shell/design/AppIcons.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/UiKit.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace tamsora {

const QList<QPair<QString, char32_t>>& vaultIconTable()
{
    static const QList<QPair<QString, char32_t>> table = {
        {QStringLiteral("account_balance"), icons::accountBalance},
        {QStringLiteral("account_balance_wallet"), icons::accountBalanceWallet},
        {QStringLiteral("account_box"), icons::accountBox},
        {QStringLiteral("add_card"), icons::addCard},
        {QStringLiteral("all_inclusive"), icons::allInclusive},
        {QStringLiteral("anchor"), icons::anchor},
        {QStringLiteral("archive"), icons::archive},
        {QStringLiteral("attach_money"), icons::attachMoney},
        {QStringLiteral("badge"), icons::badge},
        {QStringLiteral("child_care"), icons::childCare},
    };
    return table;
}

char32_t vaultIconFor(const QString& key)
{
    for (const auto& [name, code] : vaultIconTable())
        if (name == key)
            return code;
    return icons::accountBalance;
}

PasswordStrength passwordStrength(const QString& text)
{
    static const QString symbols = QStringLiteral("!@#$%^&*()_+-={}[]:;<>,.?/\"'");
    bool upper = false, lower = false, digit = false, symbol = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        upper = upper || (u >= 'A' && u <= 'Z');
        lower = lower || (u >= 'a' && u <= 'z');
        digit = digit || (u >= '0' && u <= '9');
        symbol = symbol || symbols.contains(c);
    }
    int score = text.size() >= 8 ? 1 : 0;
    score += int(upper) + int(lower) + int(digit) + int(symbol);
    if (text.size() >= 16)
        ++score;
    if (score <= 2)
        return {QStringLiteral("弱"), 1};
    if (score <= 4)
        return {QStringLiteral("中"), 2};
    return {QStringLiteral("强"), 4};
}

ActionButton::ActionButton(const QString& label, const QString& busyLabel, bool primary, std::optional<char32_t> icon,
                           QWidget* parent)
    : QPushButton(label, parent), label_(label), busyLabel_(busyLabel), icon_(icon), primary_(primary)
{
    if (primary)
        stylePrimaryButton(this);
    else
        styleSecondaryButton(this);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(20, 20));
    if (icon_)
        setIcon(AppIcons::icon(*icon_, primary ? ColorRef(&AppPalette::textOnAccent) : ColorRef(&AppPalette::primary)));
    spinner_ = busySpinner(primary ? ColorRef(&AppPalette::textOnAccent) : ColorRef(&AppPalette::primary), this);
    spinner_->hide();
}

void ActionButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    setEnabledKeepingFocus(this, !busy);
    setText(busy ? busyLabel_ : label_);
    if (busy)
        setIcon(QIcon());
    else if (icon_)
        setIcon(
            AppIcons::icon(*icon_, primary_ ? ColorRef(&AppPalette::textOnAccent) : ColorRef(&AppPalette::primary)));
    spinner_->setVisible(busy);
    placeSpinner();
}

void ActionButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void ActionButton::placeSpinner()
{
    // Before the centred busy label, 8 px from its first letter.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int x = std::max(8, (width() - textWidth) / 2 - 8 - spinner_->width());
    spinner_->move(x, (height() - spinner_->height()) / 2);
}

VaultAvatar::VaultAvatar(int radius, double iconSize, ColorRef fill, ColorRef iconColor, QWidget* parent)
    : QWidget(parent), radius_(radius), iconSize_(iconSize), fill_(std::move(fill)), iconColor_(std::move(iconColor))
{
    setFixedSize(2 * radius_, 2 * radius_);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void VaultAvatar::setIconKey(const QString& key)
{
    key_ = key;
    update();
}

void VaultAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_.resolve());
    p.drawEllipse(rect());
    const QRectF icon((width() - iconSize_) / 2, (height() - iconSize_) / 2, iconSize_, iconSize_);
    AppIcons::paint(p, icon, vaultIconFor(key_), iconColor_.resolve());
}

void VaultAvatar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

NoteBox::NoteBox(ColorRef fill, ColorRef outline, QMargins padding, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), outline_(std::move(outline)), row_(new QHBoxLayout(this))
{
    row_->setContentsMargins(padding);
    row_->setSpacing(8);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void NoteBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without an outline the fill still stops where the outline's middle would run.
    const QColor outline = outline_.isNull() ? QColor(Qt::transparent) : outline_.resolve();
    paintRoundedSurface(p, QRectF(rect()), fill_.resolve(), 8, outline);
}

}  // namespace tamsora
