#include "core/clipboard/ClipboardWriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tamsora {

QMimeData* makeSecretMimeData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    return data;
}

namespace {

class SystemClipboardWriter final : public ClipboardWriter {
public:
    StoreStatus writeText(const QString& text) override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return StoreStatus::failed(QStringLiteral("剪贴板不可用"));
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return StoreStatus::failed(QStringLiteral("剪贴板不可用"));
        clipboard->setMimeData(makeSecretMimeData(text), QClipboard::Clipboard);
        // Qt reports no failure of its own; reading back is the only way to know the
        // platform took the text.
        if (clipboard->text(QClipboard::Clipboard) != text)
            return StoreStatus::failed(QStringLiteral("剪贴板未接受写入"));
        return StoreStatus::ok();
    }
};

}  // namespace

std::unique_ptr<ClipboardWriter> makeSystemClipboardWriter() { return std::make_unique<SystemClipboardWriter>(); }

}  // namespace tamsora
