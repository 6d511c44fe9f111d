// The item list's rows over ItemListModel: the row edits a change turns into, and a table of
// changes (edit, move, insert, remove, filter, sort) after each of which the row at the top,
// the scroll offset and the selected row are where they were; the notifications of one turn
// make one update; up, down and Enter.
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "fakes/FakeSecureStore.h"
#include "shell/design/AppTheme.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/workspace/ItemListModel.h"
#include "vault_ui/workspace/ItemListPage.h"
#include "vault_ui/workspace/ItemListRow.h"
#include "vault_ui/workspace/ItemRowsView.h"
#include "vault_ui/workspace/MainFrames.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include "ThemePictures.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tamsora;

namespace {

struct EditCase {
    const char* what;
    QList<qint64> from;
    QList<qint64> to;
    QList<RowRun> removals;
    QList<RowRun> insertions;
};

// Applies the edits to `from` as a model does, to see that they make `to`.
QList<qint64> applied(QList<qint64> from, const QList<qint64>& to, const RowEdits& edits)
{
    for (const RowRun& run : edits.removals)
        from.remove(run.first, run.count);
    for (const RowRun& run : edits.insertions)
        for (qsizetype k = 0; k < run.count; ++k)
            from.insert(run.first + k, to[run.first + k]);
    return from;
}

TEST(RowEdits, TurnOneListIntoTheOtherWithFewRuns)
{
    const QList<EditCase> cases = {
        {"nothing changed", {1, 2, 3}, {1, 2, 3}, {}, {}},
        {"a new first row", {1, 2, 3}, {9, 1, 2, 3}, {}, {{0, 1}}},
        {"a new last row", {1, 2, 3}, {1, 2, 3, 9}, {}, {{3, 1}}},
        {"a middle row gone", {1, 2, 3, 4}, {1, 4}, {{1, 2}}, {}},
        {"a row moved to the top", {1, 2, 3, 4, 5}, {4, 1, 2, 3, 5}, {{3, 1}}, {{0, 1}}},
        {"a row moved to the end", {1, 2, 3, 4}, {2, 3, 4, 1}, {{0, 1}}, {{3, 1}}},
        {"scattered removals, last run first", {1, 2, 3, 4, 5, 6}, {2, 4, 6}, {{4, 1}, {2, 1}, {0, 1}}, {}},
        {"everything new", {1, 2}, {3, 4}, {{0, 2}}, {{0, 2}}},
        {"from nothing", {}, {1, 2}, {}, {{0, 2}}},
        {"to nothing", {1, 2}, {}, {{0, 2}}, {}},
    };
    for (const EditCase& c : cases) {
        const std::optional<RowEdits> edits = rowEdits(c.from, c.to);
        ASSERT_TRUE(edits) << c.what;
        EXPECT_EQ(edits->removals, c.removals) << c.what;
        EXPECT_EQ(edits->insertions, c.insertions) << c.what;
        EXPECT_EQ(applied(c.from, c.to, *edits), c.to) << c.what;
    }
    // A key twice among the changed rows has no row-level form.
    EXPECT_FALSE(rowEdits({1, 2}, {3, 3}));
    // A reversed list keeps one row in place and moves the others.
    const QList<qint64> from{1, 2, 3, 4, 5}, to{5, 4, 3, 2, 1};
    EXPECT_EQ(applied(from, to, *rowEdits(from, to)), to);
}

ItemRecord item(qint64 id, qint64 updatedAt, const QString& type = QStringLiteral("LOGIN"))
{
    ItemRecord r;
    r.id = id;
    r.vaultId = 7;
    r.name = QStringLiteral("项目%1").arg(id, 4, 10, QLatin1Char('0'));
    r.subName = QStringLiteral("user%1@example.com").arg(id);
    r.itemType = type;
    r.createdAt = id;
    r.updatedAt = updatedAt;
    return r;
}

class ItemListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        items = std::make_unique<ItemListState>(store, std::nullopt);
        context.setItemListState(items.get());
        // Newest change first: 300 at the top; every third a note.
        for (qint64 id = 1; id <= 300; ++id)
            items->addItem(item(id, id, id % 3 == 0 ? QStringLiteral("MEMO") : QStringLiteral("LOGIN")));
        workspace = std::make_unique<VaultWorkspace>(&context);
        workspace->resize(1500, 800);
        workspace->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page() && !page()->isLoading() && page()->visibleCount() == 300; }));
    }

    void TearDown() override
    {
        workspace.reset();
        appNavigatorKey().unmount();
    }

    ItemListPage* page() const
    {
        auto* frame = qobject_cast<WorkspaceFrame*>(workspace->frame());
        return frame ? frame->listPage() : nullptr;
    }
    QScrollBar* bar() const { return page()->listArea()->verticalScrollBar(); }
    qint64 topId() const
    {
        const int row = page()->rowsView()->topRow();
        return row < 0 ? -1 : page()->listModel()->idAt(row);
    }
    // Lets the page take the turn's notifications.
    void settle() const
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page()->hasPendingUpdate(); }));
    }

    std::shared_ptr<fakes::FakeSecureStore> store = std::make_shared<fakes::FakeSecureStore>();
    std::unique_ptr<ItemListState> items;
    AppContext context;
    std::unique_ptr<VaultWorkspace> workspace;
};

// The list paints every row with one row widget's paintOn: it must come out as the row
// widget itself renders (every part, in its place, in both themes and every look).
TEST(ItemListRowPainting, PaintsAsTheRowWidgetRenders)
{
    installAppTheme(*qApp);
    struct Look {
        const char* what;
        bool favourite;
        bool archived;
        bool selected;
        bool hovered;
        bool pressed;
        int width;
        QString name;
    };
    const QList<Look> looks = {
        {"resting", false, false, false, false, false, 700, QStringLiteral("中国银行")},
        {"both chips", true, true, false, false, false, 700, QStringLiteral("Github")},
        {"selected", true, false, true, false, false, 700, QStringLiteral("家庭网络")},
        {"hovered", false, true, false, true, false, 500, QStringLiteral("旧邮箱")},
        {"pressed, a name cut short", false, false, false, false, true, 320,
         QStringLiteral("一个非常非常非常非常非常非常非常非常长的项目名称")},
    };
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const Look& look : looks) {
            SCOPED_TRACE(look.what);
            ItemRecord r = item(1, 1);
            r.name = look.name;
            r.isFavorite = look.favourite ? 1 : 0;
            r.archived = look.archived ? 1 : 0;
            ItemListRow row(r, {}, look.selected, false);
            row.setPointerLook(look.hovered, look.pressed);
            row.resize(look.width, row.sizeHint().height());
            row.layOut();
            const QColor base = brightness == Brightness::dark ? Qt::black : Qt::white;
            QImage rendered(row.size(), QImage::Format_ARGB32_Premultiplied);
            rendered.fill(base);
            row.render(&rendered, QPoint(), QRegion(), QWidget::DrawChildren);
            QImage painted(row.size(), QImage::Format_ARGB32_Premultiplied);
            painted.fill(base);
            {
                QPainter painter(&painted);
                row.paintOn(painter);
            }
            EXPECT_EQ(painted, rendered);
        }
    }
    currentTheme().setPalette(AppPalette::forBrightness(Brightness::light));
}

TEST_F(ItemListModelTest, ChangesKeepTheTopRowTheOffsetAndTheSelection)
{
    ItemListModel* model = page()->listModel();
    const int rowHeight = page()->rowsView()->rowHeight();
    ASSERT_GE(rowHeight, 80);
    page()->moveSelection(1);  // the first row: 300
    ASSERT_EQ(page()->highlightedItemId(), 300);
    bar()->setValue(4 + 100 * rowHeight + 30);  // row 100 (item 200) at the top, 30 of it above
    ASSERT_EQ(topId(), 200);
    QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);

    struct Change {
        const char* what;
        std::function<void()> apply;
        int offsetMoves;  // in rows
        qsizetype count;
    };
    const QList<Change> changes = {
        {"an item on screen renamed",
         [&] {
             ItemRecord r = *items->getItemById(199);
             r.name = QStringLiteral("改名");
             items->replaceItem(r);
         },
         0, 300},
        {"an item below moved to the top", [&] { items->replaceItem(item(10, 1000)); }, 1, 300},
        {"an item above moved below", [&] { items->replaceItem(item(250, 0)); }, -1, 300},
        {"a new item at the top", [&] { items->addItem(item(400, 2000)); }, 1, 301},
        {"an item above removed", [&] { items->removeItem(260); }, -1, 300},
        {"an item below removed", [&] { items->removeItem(20); }, 0, 299},
        {"the selected item edited", [&] { items->replaceItem(item(300, 300, QStringLiteral("LOGIN"))); }, 0, 299},
    };
    for (const Change& change : changes) {
        const int offset = bar()->value();
        change.apply();
        settle();
        EXPECT_EQ(topId(), 200) << change.what;
        EXPECT_EQ(bar()->value(), offset + change.offsetMoves * rowHeight) << change.what;
        EXPECT_EQ(page()->visibleCount(), change.count) << change.what;
        EXPECT_EQ(page()->highlightedItemId(), 300) << change.what;
        EXPECT_EQ(model->data(model->index(model->rowOf(300)), ItemListModel::highlightedRole), true) << change.what;
        EXPECT_EQ(page()->shownItemIds(), items->visibleItemPositions().size() == 0 ? QList<qint64>() : [&] {
            QList<qint64> ids;
            for (const qsizetype p : items->visibleItemPositions())
                ids << *items->items()[p].id;
            return ids;
        }()) << change.what;
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(page()->paintedRow(model->rowOf(199))->nameLabel()->text(), QStringLiteral("改名"));

    // A filter and a sort keep the top row where it is while it is still listed.
    items->setCategoryFilter(QStringLiteral("LOGIN"));  // 200 is a LOGIN
    settle();
    EXPECT_EQ(topId(), 200);
    EXPECT_EQ(page()->highlightedItemId(), 300);
    items->setSortOrder(sortByCreatedText());
    settle();
    EXPECT_EQ(topId(), 200);
    // A search that drops the top row keeps the offset, as far as the shorter list reaches.
    items->setSearchText(QStringLiteral("项目00"));
    settle();
    EXPECT_LE(bar()->value(), bar()->maximum());
    EXPECT_EQ(page()->visibleCount(), 65);  // the LOGIN items 1..99, less the removed 20
    EXPECT_EQ(page()->highlightedItemId(), 300);
}

// A long list scrolled into its middle, at the three widths in both themes: a grab of the
// window shows each row in its place as the row widget paints it, also after a row changed.
// With TAMSORA_WORKSPACE_SHOTS set the pictures are written there.
TEST_F(ItemListModelTest, AGrabShowsTheRowsInPlaceAtThreeWidthsInBothThemes)
{
    const QString folder = test::themedPicturesFolder("TAMSORA_WORKSPACE_SHOTS");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const int width : {500, 700, 1500}) {
            SCOPED_TRACE(width);
            workspace->resize(width, 800);
            ASSERT_TRUE(QTest::qWaitFor([&] { return page() && page()->width() > 0 && !page()->isLoading(); }));
            ItemRowsView* view = page()->rowsView();
            view->placeTopRow(150, 0);
            items->replaceItem([&] {
                ItemRecord r = *items->getItemById(148);  // the third row on screen
                r.name = QStringLiteral("改名%1").arg(width);
                r.isFavorite = 1;
                return r;
            }());
            settle();
            QTest::qWait(50);
            const QImage picture = workspace->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (!folder.isEmpty()) {
                EXPECT_TRUE(picture.save(
                    folder + QStringLiteral("/itemlist-%1-%2-long.png").arg(width).arg(test::themeName(brightness))));
            }
            ASSERT_EQ(picture.devicePixelRatio(), 1.0);
            for (const qint64 id : {qint64(149), qint64(148)}) {
                SCOPED_TRACE(id);
                const int row = page()->listModel()->rowOf(id);
                const QRect rect = page()->rowRect(row);
                ASSERT_GE(rect.top(), 0);
                const QRect inWindow(view->viewport()->mapTo(workspace.get(), rect.topLeft()), rect.size());
                // The row's outer margin shows the page under the list.
                QImage painted(rect.size(), QImage::Format_ARGB32_Premultiplied);
                painted.fill(picture.pixelColor(inWindow.topLeft() + QPoint(1, 1)));
                QStyleOptionViewItem option;
                option.rect = QRect(QPoint(), rect.size());
                ItemListRow* stamp = static_cast<ItemRowDelegate*>(view->itemDelegate())
                                         ->rowFor(option, page()->listModel()->index(row));
                ASSERT_NE(stamp, nullptr);
                EXPECT_EQ(stamp->nameLabel()->text(), items->getItemById(id)->name);
                {
                    QPainter painter(&painted);
                    stamp->paintOn(painter);
                }
                EXPECT_EQ(picture.copy(inWindow), painted);
            }
        }
    }
    currentTheme().setPalette(AppPalette::forBrightness(Brightness::light));
}

TEST_F(ItemListModelTest, TheNotificationsOfOneTurnMakeOneUpdate)
{
    QSignalSpy updates(page()->listModel(), &QAbstractItemModel::dataChanged);
    for (qint64 id = 1; id <= 5; ++id)
        items->replaceItem(item(id, id));
    items->setSortOrder(sortByUpdatedText());
    EXPECT_EQ(updates.count(), 0);  // nothing until the turn ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates.count() > 0; }));
    QTest::qWait(20);
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(ItemListModelTest, UpDownMoveTheSelectionAndEnterOpensIt)
{
    ItemRowsView* view = page()->rowsView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);  // no selection yet: the first row
    EXPECT_EQ(page()->highlightedItemId(), 300);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(page()->highlightedItemId(), 298);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(page()->highlightedItemId(), 299);
    EXPECT_FALSE(workspace->state().detailItemId);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->state().detailItemId == 299; }));

    // Far down the list the view scrolls along with the selection.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(page()->highlightedItemId(), 259);
    const QRect selected = page()->rowRect(page()->listModel()->rowOf(259));
    EXPECT_GE(selected.top(), 0);
    EXPECT_LE(selected.bottom(), view->viewport()->height());
    // From the search field too, which keeps the focus.
    page()->searchField()->setFocus();
    QTest::keyClick(page()->searchField(), Qt::Key_Up);
    EXPECT_EQ(page()->highlightedItemId(), 260);
}

}  // namespace
