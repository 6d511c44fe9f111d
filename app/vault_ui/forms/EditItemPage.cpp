#include "vault_ui/forms/EditItemPage.h"

#include "shell/design/PageFrame.h"

#include <QVBoxLayout>

namespace tamsora {

EditItemPage::EditItemPage(qint64 itemId, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose))
{
    Q_UNUSED(itemId);
    setObjectName(QStringLiteral("EditItemPage"));
    PageFrameOptions options;
    options.title = QStringLiteral("编辑项目");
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
