#pragma once
// A legal document shown inside the program (the HarmonyOS way): a header with the title and
// a close button over a 1-pixel line, and the page below it. Only https addresses are
// fetched and shown; the page is read as a bounded download and shown as static rich text,
// with no scripts, no images or other resources loaded and no link followed. A tap beside the
// dialog closes it.

#include "shell/design/OverlayDialog.h"

#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;

namespace tamsora {

class IconButton;
class TextLabel;

class AgreementDialog : public OverlayDialog {
    Q_OBJECT
public:
    static constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;
    static constexpr int kTimeoutMs = 15000;
    static constexpr int kMaxWidth = 720;

    AgreementDialog(const QString& title, const QString& address, QWidget* context);
    ~AgreementDialog() override;

    // Where the page view stands.
    enum class PageState { loading, shown, refused, failed };
    PageState pageState() const { return state_; }
    QString address() const { return address_; }
    TextLabel* titleLabel() const { return title_; }
    IconButton* closeButton() const { return close_; }
    QTextBrowser* pageView() const { return view_; }

    // Whether the dialog renders the address at all: an https address with a host.
    static bool isRenderable(const QString& address);

    int cardWidthFor(int windowWidth) const override;

signals:
    void pageStateChanged(tamsora::AgreementDialog::PageState state);

private:
    void load();
    void finish();
    void setState(PageState state, const QString& notice = {});

    QString address_;
    PageState state_ = PageState::loading;
    QPointer<QNetworkAccessManager> network_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    TextLabel* title_;
    IconButton* close_;
    QTextBrowser* view_;
};

}  // namespace tamsora
