#include "vault_ui/detail/ItemDetailPage.h"

#include "shell/design/PageFrame.h"

#include <QVBoxLayout>

namespace tamsora {

ItemDetailPage::ItemDetailPage(qint64 itemId, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose))
{
    Q_UNUSED(itemId);
    setObjectName(QStringLiteral("ItemDetailPage"));
    PageFrameOptions options;
    options.title = QStringLiteral("项目详情");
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
