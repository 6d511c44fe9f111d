#pragma once
// The frame of the one-tap sign-in screens (Huawei, WeChat): a full page padded 16 left and
// right, 48 at the top and 24 at the bottom, with two areas in the height ratio 4 : 6. The
// upper holds the app icon (80 x 80 with 12 around it) centred in the space above a headline
// and, 8 below, a line; the lower area is the screen's own.

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tamsora {

class TextLabel;

struct SignInScreen {
    TextLabel* headline;
    TextLabel* subline;
    QVBoxLayout* lower;
};

// Lays the frame out on `page` (which has no layout yet).
SignInScreen buildSignInScreen(QWidget* page, const QString& headline, const QString& subline);

// A holder that lays its child out at most `maxWidth` wide, centred.
QWidget* centredAtMost(QWidget* child, int maxWidth);

// The text button "其他方式登录" (weight 500, radius 24, 48 high).
QPushButton* makeOtherLoginButton();

}  // namespace tamsora
