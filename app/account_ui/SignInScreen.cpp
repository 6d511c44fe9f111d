#include "account_ui/SignInScreen.h"

#include "shell/app/MainWindow.h"
#include "shell/design/MaxWidthLayout.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsora {

SignInScreen buildSignInScreen(QWidget* page, const QString& headline, const QString& subline)
{
    initShellResources();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 48, 16, 24);
    column->setSpacing(0);

    auto* upper = new QVBoxLayout;
    upper->setSpacing(0);
    auto* icon = new QLabel;
    icon->setFixedSize(80, 80);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(QStringLiteral(":/tamsora/images/app_icon.png")));
    auto* iconBox = new QWidget;
    auto* iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(12, 12, 12, 12);
    iconLayout->addWidget(icon);
    upper->addStretch(1);
    upper->addWidget(iconBox, 0, Qt::AlignHCenter);
    upper->addStretch(1);
    SignInScreen screen{new TextLabel(headline, AppTypography::headlineMedium),
                        new TextLabel(subline, AppTypography::bodyMedium), new QVBoxLayout};
    upper->addWidget(screen.headline, 0, Qt::AlignHCenter);
    upper->addSpacing(8);
    upper->addWidget(screen.subline, 0, Qt::AlignHCenter);
    column->addLayout(upper, 4);

    screen.lower->setSpacing(0);
    column->addLayout(screen.lower, 6);
    return screen;
}

QWidget* centredAtMost(QWidget* child, int maxWidth)
{
    auto* holder = new QWidget;
    auto* place = new MaxWidthLayout(holder);
    place->setMaxWidth(maxWidth);
    place->addWidget(child);
    return holder;
}

QPushButton* makeOtherLoginButton()
{
    auto* button = new QPushButton(QStringLiteral("其他方式登录"));
    button->setObjectName(QStringLiteral("otherLoginButton"));
    applyButtonStyle(button, [](const AppPalette& p) {
        ButtonStyle s = textButtonStyle(p);
        s.textStyle = AppTypography::labelLarge.withWeight(500);
        s.radius = 24;
        s.minimumSize = QSize(0, 48);
        return s;
    });
    button->setFixedHeight(48);
    return button;
}

}  // namespace tamsora
