#pragma once
// The confirmation before an outside web page opens in the user's browser: the page's title,
// the question "是否要在浏览器中打开 <title>？", and "取消" / "打开". Only http and https
// addresses are ever handed to the browser.

#include "shell/design/OverlayDialog.h"

class QPushButton;

namespace tamsora {

class TextLabel;

class OpenInBrowserDialog : public OverlayDialog {
    Q_OBJECT
public:
    // A tap on the scrim closes it, as "取消" does.
    OpenInBrowserDialog(const QString& title, const QString& address, QWidget* context);

    QString address() const { return address_; }
    TextLabel* titleLabel() const { return title_; }
    TextLabel* questionLabel() const { return question_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* openButton() const { return open_; }

    // "打开": an address that does not parse keeps the dialog open and opens nothing; any
    // other closes it, after handing it to the browser when that can open it.
    void openAddress();

    // Its content takes 80 % of the window's width; the card adds its padding.
    int cardWidthFor(int windowWidth) const override;

private:
    QString address_;
    TextLabel* title_;
    TextLabel* question_;
    QPushButton* cancel_;
    QPushButton* open_;
};

}  // namespace tamsora
