#include "vault_ui/forms/AddItemPage.h"

#include "shell/design/PageFrame.h"

#include <QVBoxLayout>

namespace tamsora {

AddItemPage::AddItemPage(QString itemType, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose))
{
    Q_UNUSED(itemType);
    setObjectName(QStringLiteral("AddItemPage"));
    PageFrameOptions options;
    options.title = QStringLiteral("添加项目");
    options.backAction = [this] {
        if (onClose_)
            onClose_();
    };
    options.constrainWidth = false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(new QWidget, options));
}

}  // namespace tamsora
