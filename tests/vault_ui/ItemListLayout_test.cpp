// The item list's cards keep their own height whatever room the list has: with no rows to
// fill the window, the empty text takes the room, not the header and search cards.
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "fakes/FakeSecureStore.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/workspace/ItemListPage.h"
#include "vault_ui/workspace/MainFrames.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;

namespace {

TEST(ItemListLayout, AnEmptyListLeavesTheCardsAtTheirOwnHeight)
{
    auto store = std::make_shared<fakes::FakeSecureStore>();
    ItemListState items(store, std::nullopt);
    AppContext context;
    context.setItemListState(&items);
    for (const int width : {500, 700, 1500}) {
        VaultWorkspace workspace(&context);
        workspace.resize(width, 900);
        workspace.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace));
        auto* frame = qobject_cast<WorkspaceFrame*>(workspace.frame());
        ASSERT_NE(frame, nullptr);
        ItemListPage* page = frame->listPage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page && !page->isLoading(); }));
        QTest::qWait(20);

        auto* header = page->findChild<QWidget*>(QStringLiteral("itemListHeader"));
        auto* search = page->findChild<QLineEdit*>(QStringLiteral("itemSearchField"));
        auto* empty = page->findChild<TextLabel*>(QStringLiteral("itemListEmpty"));
        ASSERT_TRUE(header && search && empty);
        EXPECT_LE(header->height(), header->sizeHint().height()) << width;
        // The search card sits right under the header and the empty text fills the rest.
        EXPECT_LT(search->mapTo(page, QPoint(0, 0)).y(), header->mapTo(page, QPoint(0, 0)).y() + header->height() + 80)
            << width;
        EXPECT_TRUE(empty->isVisible());
        EXPECT_GT(empty->height(), page->height() / 3) << width;
    }
}

}  // namespace
