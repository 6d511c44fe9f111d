// The vault workspace with its item list filled directly: rows for the held items, search
// (pinyin initials included), category and sort, the sidebar's lists and tags, the three
// frames across resizes with an open panel, the type picker, and the lock.
#include "core/crypto/VaultKeyService.h"
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "core/vault/VaultRecord.h"
#include "fakes/FakeSecureStore.h"
#include "shell/design/AppTheme.h"
#include "shell/design/Badges.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/OverlayDialog.h"
#include "shell/design/SidebarNavItem.h"
#include "shell/design/SnackBar.h"
#include "shell/design/TextLabel.h"
#include "vault_ui/workspace/ItemListPage.h"
#include "vault_ui/workspace/ItemListRow.h"
#include "vault_ui/workspace/MainFrames.h"
#include "vault_ui/workspace/Sidebar.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include "ItemSamples.h"
#include "TestSupport.h"
#include "ThemePictures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tamsora;
using namespace tamsora::test;
using Json = nlohmann::ordered_json;

namespace {

ItemRecord item(qint64 id, const QString& name, const QString& type, qint64 updatedAt, qint64 favourite = 0,
                qint64 archived = 0, QList<TagRecord> tags = {})
{
    ItemRecord r;
    r.id = id;
    r.vaultId = 7;
    r.name = name;
    r.subName = name + QStringLiteral("-副标题");
    r.itemType = type;
    r.isFavorite = favourite;
    r.archived = archived;
    r.createdAt = 100 - id;
    r.updatedAt = updatedAt;
    r.tags = std::move(tags);
    return r;
}

TagRecord tag(qint64 id, const QString& name, std::optional<qint64> count)
{
    TagRecord t;
    t.id = id;
    t.vaultId = 7;
    t.name = name;
    t.itemCount = count;
    return t;
}

class RecordingNavigator final : public AppNavigator {
public:
    explicit RecordingNavigator(AppContext* context) : context_(context) {}
    AppContext* context() override { return context_; }
    std::optional<QString> navigateAndClear(const QString& routeName) override
    {
        routes << routeName;
        return std::nullopt;
    }
    std::optional<QString> replaceTopWithWorkspace() override { return std::nullopt; }
    QStringList routes;

private:
    AppContext* context_;
};

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        items = std::make_unique<ItemListState>(store, std::nullopt);
        context.setItemListState(items.get());
        items->addItem(item(1, QStringLiteral("中国银行"), QStringLiteral("BANK_ACCOUNT"), 30, 1));
        ItemRecord github = item(2, QStringLiteral("Github"), QStringLiteral("LOGIN"), 10);
        FieldRecord url;
        url.fieldType = QStringLiteral("URL");
        url.fieldValue = QStringLiteral("https://www.github.com/login");
        github.fields = {url};
        items->addItem(github);
        items->addItem(item(3, QStringLiteral("家庭网络"), QStringLiteral("WIFI_ROUTER"), 20));
        items->addItem(item(4, QStringLiteral("旧邮箱"), QStringLiteral("EMAIL"), 40, 1, 1));
    }

    void TearDown() override
    {
        workspace.reset();
        items->setSearchText(QString());
        items->setCategoryFilter(allCategoriesText());
        items->setSortOrder(sortByUpdatedText());
        OpenVault::clear();
        appNavigatorKey().unmount();
    }

    VaultWorkspace* open(int width)
    {
        workspace = std::make_unique<VaultWorkspace>(&context);
        workspace->resize(width, 800);
        workspace->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(workspace.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return page() && !page()->isLoading(); }));
        return workspace.get();
    }

    void resizeTo(int width)
    {
        workspace->resize(width, 800);
        const WindowSizeClass target = windowSizeFor(width);
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->sizeClass() == target; }));
        QTest::qWait(10);
    }

    ItemListPage* page() const
    {
        auto* frame = qobject_cast<WorkspaceFrame*>(workspace->frame());
        return frame ? frame->listPage() : nullptr;
    }

    // The list page once it took the state's changes: it merges the notifications of one
    // turn into one update on the next.
    ItemListPage* settled() const
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page()->hasPendingUpdate(); }));
        return page();
    }

    QList<qint64> rowIds() const { return settled()->shownItemIds(); }

    void tapRow(int row) const
    {
        QTest::mouseClick(page()->listArea()->viewport(), Qt::LeftButton, {}, page()->rowRect(row).center());
    }

    SidebarContent* sidebar() const { return workspace->frame()->findChild<SidebarContent*>(); }

    std::shared_ptr<fakes::FakeSecureStore> store = std::make_shared<fakes::FakeSecureStore>();
    std::unique_ptr<ItemListState> items;
    AppContext context;
    std::unique_ptr<VaultWorkspace> workspace;
};

TEST_F(WorkspaceTest, RowsShowTheHeldItemsAndFollowSearchCategoryAndSort)
{
    open(1500);
    // Newest change first; the archived item only under its own list.
    EXPECT_EQ(rowIds(), (QList<qint64>{1, 3, 2}));
    EXPECT_EQ(page()->headerTitle(), QStringLiteral("全部项目"));
    EXPECT_EQ(page()->headerSubtitle(), QStringLiteral("3 个项目"));
    EXPECT_EQ(page()->paintedRow(0)->nameLabel()->text(), QStringLiteral("中国银行"));

    // Typing is applied once, after the pause; pinyin initials find the Chinese name.
    page()->searchField()->setFocus();
    QTest::keyClicks(page()->searchField(), QStringLiteral("zg"));
    EXPECT_EQ(items->searchText(), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return items->searchText() == QStringLiteral("zg"); }));
    EXPECT_EQ(rowIds(), (QList<qint64>{1}));

    // The clear button applies the empty text at once.
    page()->clearSearch();
    EXPECT_EQ(items->searchText(), QString());
    EXPECT_EQ(rowIds(), (QList<qint64>{1, 3, 2}));

    // A category chosen in the box, then back to all.
    QComboBox* box = page()->categoryBox();
    const int wifi = box->findData(QStringLiteral("WIFI_ROUTER"));
    ASSERT_GE(wifi, 0);
    box->setCurrentIndex(wifi);
    emit box->activated(wifi);
    EXPECT_EQ(items->categoryFilter(), QStringLiteral("WIFI_ROUTER"));
    EXPECT_EQ(rowIds(), (QList<qint64>{3}));
    emit box->activated(0);
    EXPECT_EQ(rowIds(), (QList<qint64>{1, 3, 2}));

    // Title order by code units: Latin before 中 (U+4E2D) before 家 (U+5BB6).
    page()->pickSortOrder(sortByTitleText());
    EXPECT_EQ(settled()->sortButton()->text(), sortByTitleText());
    EXPECT_EQ(rowIds(), (QList<qint64>{2, 1, 3}));

    // A search with no match shows the empty text; a search text set elsewhere shows in
    // the field once it is not being typed in.
    items->setSearchText(QStringLiteral("没有这个"));
    page()->searchField()->clearFocus();
    EXPECT_TRUE(settled()->isEmptyTextShown());
    EXPECT_EQ(page()->headerSubtitle(), QStringLiteral("0 个项目"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->searchField()->text() == QStringLiteral("没有这个"); }));
}

TEST_F(WorkspaceTest, SidebarListsChangeTheRowsAndCloseThePanel)
{
    open(1500);
    workspace->openAddPanel(QStringLiteral("LOGIN"));
    ASSERT_NE(qobject_cast<MainLayout*>(workspace->frame())->panel(), nullptr);

    const QList<SidebarNavItem*> entries = sidebar()->listEntries();
    ASSERT_EQ(entries.size(), 4);
    QTest::mouseClick(entries[1], Qt::LeftButton);
    EXPECT_EQ(workspace->state().listFilter, 1);
    EXPECT_FALSE(workspace->state().panelRoute);
    EXPECT_EQ(qobject_cast<MainLayout*>(workspace->frame())->panel(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return items->listFilter() == 1; }));
    EXPECT_EQ(rowIds(), (QList<qint64>{1}));
    EXPECT_EQ(page()->headerTitle(), QStringLiteral("收藏的项目"));
    EXPECT_TRUE(entries[1]->isSelected());
    EXPECT_FALSE(entries[0]->isSelected());

    QTest::mouseClick(entries[2], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return items->listFilter() == 2; }));
    EXPECT_EQ(rowIds(), (QList<qint64>{4}));
    // The archived favourite carries both chips, the favourite first.
    const QList<StatusChip*> chips = page()->paintedRow(0)->chips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->label(), QStringLiteral("收藏"));
    EXPECT_EQ(chips[1]->label(), QStringLiteral("归档"));

    // The settings entry is never highlighted.
    QTest::mouseClick(entries[3], Qt::LeftButton);
    EXPECT_FALSE(entries[3]->isSelected());
    EXPECT_EQ(workspace->state().listFilter, 2);
}

TEST_F(WorkspaceTest, ResizingThroughTheThreeFramesKeepsTheOpenDetail)
{
    open(1500);
    ASSERT_NE(qobject_cast<MainLayout*>(workspace->frame()), nullptr);
    auto* wide = qobject_cast<MainLayout*>(workspace->frame());
    EXPECT_FALSE(wide->panelPane()->isVisible());

    // A tap highlights the row at once and opens the detail 100 ms later.
    tapRow(1);
    EXPECT_TRUE(page()->paintedRow(1)->isRowSelected());
    EXPECT_FALSE(workspace->state().detailItemId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->state().detailItemId == 3; }));
    ASSERT_NE(wide->panel(), nullptr);
    EXPECT_EQ(wide->panel()->objectName(), QStringLiteral("ItemDetailPage"));
    EXPECT_TRUE(wide->panelPane()->isVisible());
    EXPECT_EQ(wide->panelPane()->width(), 630);
    // The list stays beside the panel, with its highlighted row.
    EXPECT_EQ(page()->highlightedItemId(), 3);

    resizeTo(700);
    auto* medium = qobject_cast<MediumMainLayout*>(workspace->frame());
    ASSERT_NE(medium, nullptr);
    EXPECT_EQ(workspace->state().detailItemId, 3);
    ASSERT_NE(medium->panel(), nullptr);
    EXPECT_EQ(medium->panel()->objectName(), QStringLiteral("ItemDetailPage"));
    EXPECT_EQ(medium->listPage(), nullptr);
    EXPECT_EQ(medium->sidebar()->width(), Sidebar::kWidth);

    resizeTo(500);
    auto* compact = qobject_cast<CompactMainLayout*>(workspace->frame());
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(workspace->state().detailItemId, 3);
    EXPECT_EQ(compact->visibleLayer(), 3);

    // Closing shows the list again; it stayed built under the panel with its search text.
    compact->listPage()->searchField()->setText(QStringLiteral("abc"));
    workspace->closePanel();
    EXPECT_EQ(compact->visibleLayer(), 0);
    EXPECT_EQ(compact->listPage()->searchField()->text(), QStringLiteral("abc"));

    // An edit without an id shows the list.
    WorkspaceState state = workspace->state();
    EXPECT_EQ(state.shownPanel(), std::nullopt);
    workspace->openEditPanel(2);
    EXPECT_EQ(compact->visibleLayer(), 2);
    workspace->openDetailPanel(2);
    EXPECT_EQ(workspace->state().editItemId, std::nullopt);
    EXPECT_EQ(workspace->state().detailItemId, 2);

    resizeTo(1500);
    auto* wideAgain = qobject_cast<MainLayout*>(workspace->frame());
    ASSERT_NE(wideAgain, nullptr);
    ASSERT_NE(wideAgain->panel(), nullptr);
    EXPECT_EQ(wideAgain->panel()->objectName(), QStringLiteral("ItemDetailPage"));
}

TEST_F(WorkspaceTest, CompactFrameDrawerSelectsAListAndCloses)
{
    open(500);
    auto* compact = qobject_cast<CompactMainLayout*>(workspace->frame());
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->subtitleLabel()->text(), QStringLiteral("项目列表"));
    compact->openDrawer();
    ASSERT_NE(compact->drawer(), nullptr);
    auto* drawer = compact->drawer()->findChild<SidebarDrawer*>();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->parentWidget()->width(), 360);
    QTest::mouseClick(drawer->listEntries()[1], Qt::LeftButton);
    EXPECT_EQ(workspace->state().listFilter, 1);
    EXPECT_EQ(compact->subtitleLabel()->text(), QStringLiteral("收藏项目"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return compact->drawer() == nullptr; }));
}

TEST_F(WorkspaceTest, TagsWithItemsAreListedWithTheirCounts)
{
    // Tags reach the state through its sealed cache, as after an unlock.
    auto key = std::make_shared<VaultKeyService>(QStringLiteral("Vault-密码-1!"),
                                                 QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="));
    await(key->deriveVaultKey());
    test::openSampleVault(key, 7, QStringLiteral("库"), QStringLiteral("session-7"));
    Json array = Json::array();
    for (const TagRecord& t : {tag(11, QStringLiteral("工作"), 3), tag(12, QStringLiteral("无数"), std::nullopt),
                               tag(13, QStringLiteral("空"), 0)})
        array.push_back(tagToJson(t));
    store->setEntry(tagsCacheKey(7), await(key->encryptText(QString::fromStdString(array.dump()))));
    await(items->loadTagsCache());
    ASSERT_EQ(items->tags().size(), 3);

    open(1500);
    const QString folder = qEnvironmentVariable("TAMSORA_WORKSPACE_SHOTS");
    if (!folder.isEmpty()) {
        QTest::qWait(50);
        EXPECT_TRUE(workspace->grab().save(folder + QStringLiteral("/workspace-1500-light-tags.png")));
    }
    ASSERT_EQ(sidebar()->tagRows().size(), 1);
    EXPECT_EQ(sidebar()->tagCountChipText(), QStringLiteral("1"));
    EXPECT_EQ(sidebar()->tagRows()[0]->label()->text(), QStringLiteral("工作"));

    QTest::mouseClick(sidebar()->tagRows()[0], Qt::LeftButton);
    EXPECT_EQ(workspace->state().listFilter, 3);
    EXPECT_EQ(workspace->state().selectedTagId, 11);
    EXPECT_EQ(page()->headerTitle(), QStringLiteral("#工作"));
    EXPECT_TRUE(sidebar()->tagRows()[0]->isSelected());

    // Collapsing hides the tag area of every sidebar; the drawer still lists its tags.
    tagsExpanded().setValue(false);
    EXPECT_FALSE(sidebar()->isTagAreaShown());
    resizeTo(500);
    auto* compact = qobject_cast<CompactMainLayout*>(workspace->frame());
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->subtitleLabel()->text(), QStringLiteral("#工作 项目"));
    compact->openDrawer();
    auto* drawer = compact->drawer()->findChild<SidebarDrawer*>();
    EXPECT_EQ(drawer->tagRows().size(), 1);
    tagsExpanded().setValue(true);
}

// Builds the workspace at the three widths in both themes, with a highlighted row and its
// detail open; with TAMSORA_WORKSPACE_SHOTS set the pictures are written there.
TEST_F(WorkspaceTest, BuildsAtThreeWidthsInBothThemes)
{
    const QString folder = themedPicturesFolder("TAMSORA_WORKSPACE_SHOTS");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const int width : {500, 700, 1500}) {
            SCOPED_TRACE(width);
            open(width);
            const QString theme = themeName(brightness);
            QTest::qWait(50);
            page()->selectItemRow(3);
            QPixmap picture = workspace->grab();  // the highlighted row, before its detail opens
            EXPECT_EQ(picture.width() / picture.devicePixelRatio(), width);
            if (!folder.isEmpty()) {
                EXPECT_TRUE(picture.save(folder + QStringLiteral("/workspace-%1-%2-list.png").arg(width).arg(theme)));
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->state().detailItemId == 3; }));
            QTest::qWait(50);
            picture = workspace->grab();
            if (!folder.isEmpty()) {
                EXPECT_TRUE(picture.save(folder + QStringLiteral("/workspace-%1-%2-detail.png").arg(width).arg(theme)));
            }
            if (width == 1500 && !folder.isEmpty()) {
                page()->openItemTypePicker();
                QTest::qWait(100);
                if (auto* picker = workspace->findChild<ItemTypePicker*>()) {
                    EXPECT_TRUE(picker->grab().save(folder + QStringLiteral("/picker-%1.png").arg(theme)));
                    picker->reject();
                }
            }
            if (width == 500) {
                workspace->closePanel();
                auto* compact = qobject_cast<CompactMainLayout*>(workspace->frame());
                ASSERT_NE(compact, nullptr);
                compact->openDrawer();
                QTest::qWait(400);
                if (!folder.isEmpty()) {
                    EXPECT_TRUE(
                        workspace->grab().save(folder + QStringLiteral("/workspace-500-%1-drawer.png").arg(theme)));
                }
            }
        }
    }
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

TEST_F(WorkspaceTest, AnEmptyVaultAsksTheServiceThenShowsTheEmptyList)
{
    items->clearItems();
    QStringList snacks;
    QObject::connect(&snackBarHost(), &SnackBarHost::shown, &snackBarHost(),
                     [&](const QString& message) { snacks << message; });
    open(1500);
    EXPECT_TRUE(page()->isEmptyTextShown());
    EXPECT_TRUE(page()->addButton()->isVisible());
    EXPECT_EQ(page()->headerSubtitle(), QStringLiteral("0 个项目"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snacks.isEmpty(); }));
    EXPECT_EQ(snacks.first(), QStringLiteral("正在从网络加载数据..."));
    QObject::disconnect(&snackBarHost(), &SnackBarHost::shown, nullptr, nullptr);
    snackBarHost().clear();
}

TEST_F(WorkspaceTest, QuickTypingSetsTheSearchOnce)
{
    open(1500);
    int searches = 0;
    // The count ends with the test body: the teardown's reset of the search emits again.
    QObject counting;
    QObject::connect(items.get(), &ItemListState::changed, &counting, [&] { ++searches; });
    page()->searchField()->setFocus();
    QTest::keyClicks(page()->searchField(), QStringLiteral("git"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return items->searchText() == QStringLiteral("git"); }));
    QTest::qWait(ItemListPage::kSearchDebounceMs + 50);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(rowIds(), (QList<qint64>{2}));
}

TEST_F(WorkspaceTest, ARowTappedJustBeforeThePageGoesOpensNothing)
{
    open(1500);
    page()->selectItemRow(2);
    resizeTo(700);  // a new frame, with a new list page
    QTest::qWait(ItemListPage::kOpenDetailDelayMs + 100);
    EXPECT_FALSE(workspace->state().panelRoute);
}

TEST_F(WorkspaceTest, TheFilterBarHidesWhileScrollingDownAndReturnsOnTheWayUp)
{
    for (int i = 10; i < 60; ++i)
        items->addItem(item(i, QStringLiteral("项目") + QString::number(i), QStringLiteral("LOGIN"), i));
    open(1500);
    QScrollBar* bar = page()->listArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 200; }));
    int offset = 0;
    while (offset < 44) {
        offset += 11;
        bar->setValue(offset);
        EXPECT_TRUE(page()->isFilterBarVisible()) << offset;
    }
    bar->setValue(offset += 11);  // 55: past the threshold
    EXPECT_FALSE(page()->isFilterBarVisible());
    bar->setValue(offset += 11);
    EXPECT_FALSE(page()->isFilterBarVisible());
    bar->setValue(offset -= 11);
    EXPECT_TRUE(page()->isFilterBarVisible());
    bar->setValue(120);
    EXPECT_FALSE(page()->isFilterBarVisible());
    bar->setValue(125);  // small steps change nothing
    EXPECT_FALSE(page()->isFilterBarVisible());
    bar->setValue(40);  // any offset below the threshold shows it
    EXPECT_TRUE(page()->isFilterBarVisible());
}

// Mouse-wheel notches over `target` (upwards when `notches` is positive). Made-up wheel
// events are not passed on to the parents, so tests send them to the list's viewport,
// where the rows pass real ones.
void turnWheel(QWidget* target, int notches)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// A press on `target`, a move `down` pixels lower with the button held, and the release.
void dragDown(QWidget* target, int down, std::optional<QPointF> start = std::nullopt)
{
    const QPointF from = start.value_or(QPointF(target->width() / 2.0, target->height() / 2.0));
    const QPointF to = from + QPointF(0, down);
    QMouseEvent press(QEvent::MouseButtonPress, from, target->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    for (int step = 1; step <= 4; ++step) {
        const QPointF at = from + QPointF(0, down * step / 4.0);
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Without an open vault a refresh empties the list, which shows that a pull ran one.
TEST_F(WorkspaceTest, PullingDownAtTheListsTopRefreshesTheItems)
{
    open(1500);
    ASSERT_EQ(page()->visibleCount(), 3);
    const QPointF row = QRectF(page()->rowRect(1)).center();
    QWidget* list = page()->listArea()->viewport();
    QWidget* indicator = page()->refreshIndicator();

    // Downwards at the top scrolls nothing and pulls nothing.
    turnWheel(list, -1);
    EXPECT_EQ(page()->pullDistance(), 0);
    EXPECT_FALSE(indicator->isVisible());

    // One notch upwards shows the indicator coming in; short of the distance it springs back.
    turnWheel(list, 1);
    EXPECT_GT(page()->pullDistance(), 0);
    EXPECT_LT(page()->pullDistance(), ItemListPage::kPullToRefreshDistance);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_LT(indicator->geometry().bottom(), ItemListPage::kRefreshDisplacement + indicator->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->pullDistance() == 0; }));
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_EQ(page()->visibleCount(), 3);

    // A short drag neither refreshes nor counts as a tap on the row it started on.
    dragDown(list, ItemListPage::kPullToRefreshDistance / 2, row);
    QTest::qWait(ItemListPage::kOpenDetailDelayMs + 50);
    EXPECT_FALSE(workspace->state().panelRoute);
    EXPECT_FALSE(page()->highlightedItemId());
    EXPECT_EQ(page()->pullDistance(), 0);
    EXPECT_EQ(page()->visibleCount(), 3);

    // Two quick notches reach the distance: the refresh runs.
    turnWheel(list, 1);
    turnWheel(list, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->visibleCount() == 0; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page()->isRefreshing(); }));
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_EQ(page()->pullDistance(), 0);
}

// The indicator of a pull under way, centred over the list in both themes; with
// TAMSORA_ITEM_SHOTS set the pictures are written there.
TEST_F(WorkspaceTest, ThePullIndicatorSitsCentredOverTheListInBothThemes)
{
    const QString folder = themedPicturesFolder("TAMSORA_ITEM_SHOTS");
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        currentTheme().setPalette(AppPalette::forBrightness(brightness));
        for (const int width : {700, 1500}) {
            SCOPED_TRACE(width);
            open(width);
            turnWheel(page()->listArea()->viewport(), 1);
            QWidget* indicator = page()->refreshIndicator();
            ASSERT_TRUE(indicator->isVisible());
            const QRect box = indicator->geometry();
            EXPECT_GE(box.left(), 0);
            EXPECT_LE(box.right(), page()->width());
            EXPECT_LE(std::abs(box.center().x() - page()->width() / 2), 1);
            QTest::qWait(20);
            const QPixmap picture = workspace->grab();
            if (!folder.isEmpty()) {
                const QString theme = themeName(brightness);
                EXPECT_TRUE(picture.save(folder + QStringLiteral("/itemlist-pull-%1-%2.png").arg(theme).arg(width)));
            }
        }
    }
    currentTheme().setTheme(Brightness::light, std::nullopt);
}

TEST_F(WorkspaceTest, ADragFarEnoughRefreshesAndAWheelAwayFromTheTopOnlyScrolls)
{
    for (int i = 10; i < 60; ++i)
        items->addItem(item(i, QStringLiteral("项目") + QString::number(i), QStringLiteral("LOGIN"), i));
    open(1500);
    QScrollBar* bar = page()->listArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 200; }));

    bar->setValue(200);
    turnWheel(page()->listArea()->viewport(), 3);
    EXPECT_EQ(page()->pullDistance(), 0);
    EXPECT_LT(bar->value(), 200);
    EXPECT_EQ(page()->visibleCount(), 53);

    bar->setValue(0);
    dragDown(page()->listArea()->viewport(), ItemListPage::kPullToRefreshDistance + 40,
             QRectF(page()->rowRect(0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->visibleCount() == 0; }));
    QTest::qWait(ItemListPage::kOpenDetailDelayMs + 50);
    EXPECT_FALSE(workspace->state().panelRoute);
}

TEST_F(WorkspaceTest, AListMadeAgainInTheSameWorkspaceComesBackToItsScrollPosition)
{
    for (int i = 10; i < 150; ++i)
        items->addItem(item(i, QStringLiteral("项目") + QString::number(i), QStringLiteral("LOGIN"), i));
    open(700);
    QScrollBar* bar = page()->listArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 3000; }));
    const int kept = std::min(bar->maximum(), 6000);
    bar->setValue(kept);

    // The medium frame shows the panel in place of the list and makes a new list on close.
    workspace->openDetailPanel(20);
    ASSERT_EQ(page(), nullptr);
    workspace->closePanel();
    ASSERT_NE(page(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page()->isLoading(); }));
    bar = page()->listArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == kept; })) << bar->value() << " of " << bar->maximum();

    // A new workspace starts at the top.
    open(700);
    QTest::qWait(50);
    EXPECT_EQ(page()->listArea()->verticalScrollBar()->value(), 0);
}

TEST_F(WorkspaceTest, ATapBesideTheSearchFieldLeavesTheFocusInIt)
{
    open(1500);
    workspace->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(workspace.get()));
    QLineEdit* search = page()->searchField();
    search->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));

    // The sort button takes the focus on its press; the field has it back at once.
    QTest::mousePress(page()->sortButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));
    QTest::mouseRelease(page()->sortButton(), Qt::LeftButton);
    if (auto* menu = page()->findChild<QMenu*>(QStringLiteral("sortMenu")))
        menu->close();

    // A row tap too: the detail opens and typing still goes to the search.
    tapRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->state().detailItemId == 1; }));
    EXPECT_TRUE(search->hasFocus());

    // Another text input takes the focus as usual.
    auto* other = new QLineEdit(workspace.get());
    other->show();
    QTest::mouseClick(other, Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_FALSE(search->hasFocus());
}

TEST(SidebarTexts, CountTextsAndShownTags)
{
    EXPECT_EQ(tagCountText(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(tagCountText(999), QStringLiteral("999"));
    EXPECT_EQ(tagCountText(1000), QStringLiteral("999+"));
    EXPECT_EQ(tagCountTooltip(1000), QStringLiteral("1000"));
    EXPECT_EQ(tagCountTooltip(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(tagsWithItems({tag(1, "a", 3), tag(2, "b", std::nullopt), tag(3, "c", 0)}).size(), 1);
}

TEST_F(WorkspaceTest, ThePickerOpensTheAddPanelForTheChosenType)
{
    open(1500);
    QPushButton* add = page()->addButton();
    ASSERT_TRUE(add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
    ItemTypePicker* picker = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (picker = workspace->findChild<ItemTypePicker*>()) != nullptr; }));
    ASSERT_EQ(picker->tiles().size(), 16);
    EXPECT_EQ(picker->tileKeys().first(), QStringLiteral("LOGIN"));
    EXPECT_EQ(picker->tileKeys().last(), QStringLiteral("DRIVER_LICENSE"));
    QTest::mouseClick(picker->tiles()[1], Qt::LeftButton);
    EXPECT_EQ(workspace->state().panelRoute, PanelRoute::add);
    EXPECT_EQ(workspace->state().addItemType, QStringLiteral("MEMO"));
    EXPECT_EQ(qobject_cast<MainLayout*>(workspace->frame())->panel()->objectName(), QStringLiteral("AddItemPage"));
}

TEST_F(WorkspaceTest, LockEmptiesTheListAndGoesBackToTheVaultGate)
{
    auto navigator = std::make_shared<RecordingNavigator>(&context);
    appNavigatorKey().mount(navigator);
    open(1500);
    ASSERT_EQ(page()->visibleCount(), 3);
    workspace->lockAndLeave();
    EXPECT_EQ(navigator->routes, QStringList{QStringLiteral("/vault")});
    EXPECT_TRUE(items->items().isEmpty());
    // The next workspace shows nothing of the locked vault.
    open(1500);
    EXPECT_TRUE(page()->visibleCount() == 0);
    EXPECT_TRUE(page()->isEmptyTextShown());
}

TEST(WorkspaceStateRules, OperationsKeepOnlyTheOpenPanelsSubject)
{
    WorkspaceState state;
    state.openEditPanel(5);
    state.openDetailPanel(5);
    EXPECT_EQ(state.panelRoute, PanelRoute::detail);
    EXPECT_FALSE(state.editItemId);
    state.selectListFilter(3, 9);
    EXPECT_FALSE(state.panelRoute);
    EXPECT_FALSE(state.detailItemId);
    state.selectListFilter(0, std::nullopt);
    EXPECT_FALSE(state.selectedTagId);
    state.panelRoute = PanelRoute::edit;
    EXPECT_EQ(state.shownPanel(), std::nullopt);
    EXPECT_EQ(MainLayout::panelPaneWidth(1000), 420);
    EXPECT_EQ(MainLayout::panelPaneWidth(1920), 720);
    EXPECT_DOUBLE_EQ(MainLayout::panelPaneWidth(840), 352.8);
    EXPECT_EQ(drawerWidth(400), 328);
    EXPECT_EQ(drawerWidth(300), 280);
    EXPECT_EQ(drawerWidth(500), 360);
}

}  // namespace

// The desktop keys, wherever the focus is in the workspace (or nowhere): Escape closes the
// open panel as the back request does, Ctrl+F puts the focus in the search field, F5 runs the
// pull's refresh. Escape in a dialog over the workspace is the dialog's.
TEST_F(WorkspaceTest, EscapeCtrlFAndF5ActAsBackSearchAndPull)
{
    open(1500);
    auto* wide = qobject_cast<MainLayout*>(workspace->frame());
    ASSERT_NE(wide, nullptr);
    QLineEdit* search = page()->searchField();

    // Ctrl+F from the list and from nowhere.
    page()->listArea()->setFocus();
    QTest::keyClick(workspace->window()->focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(workspace->window()->focusWidget(), search);
    search->clearFocus();
    ASSERT_EQ(workspace->window()->focusWidget(), nullptr);
    QTest::keyClick(workspace.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(workspace->window()->focusWidget(), search);

    // Escape closes a detail panel, with the focus inside it or nowhere.
    for (const bool focusInside : {true, false}) {
        SCOPED_TRACE(focusInside ? "focus in the panel" : "no focus");
        workspace->openDetailPanel(3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return wide->panel() != nullptr; }));
        QWidget* target = workspace.get();
        if (focusInside) {
            wide->panel()->setFocus();
            target = wide->panel();
        } else if (QWidget* focused = workspace->window()->focusWidget()) {
            focused->clearFocus();
        }
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(workspace->state().panelRoute);
    }
    // With no panel Escape does nothing.
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_FALSE(workspace->state().panelRoute);

    // Escape in the add form closes it through its own close (the back request's path).
    workspace->openAddPanel(QStringLiteral("LOGIN"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return wide->panel() != nullptr; }));
    auto* field = wide->panel()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(workspace->state().panelRoute);

    // F5 refreshes as a pull does: this vault has no service, so the list empties.
    ASSERT_EQ(rowIds().size(), 3);
    search->setFocus();
    QTest::keyClick(search, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->visibleCount() == 0; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page()->isRefreshing(); }));
}

TEST_F(WorkspaceTest, KeysInADialogOverTheWorkspaceAreTheDialogs)
{
    open(1500);
    workspace->openDetailPanel(3);
    auto* wide = qobject_cast<MainLayout*>(workspace->frame());
    ASSERT_TRUE(QTest::qWaitFor([&] { return wide->panel() != nullptr; }));
    OverlayDialog dialog(workspace.get(), 400, true);
    auto* inside = new QLineEdit;
    dialog.contentLayout()->addWidget(inside);
    dialog.open();
    inside->setFocus();
    QTest::keyClick(inside, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(workspace->window()->focusWidget(), inside);
    QTest::keyClick(inside, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(workspace->state().detailItemId, 3);
}
