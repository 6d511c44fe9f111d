// The item list shown in a workspace (offscreen) with 10,000 and 100,000 items of five fields:
// - a search keystroke: the longest stall of the event loop over a typed query (each step sets
//   the search text as the debounce does, lets the page take it and paints the list);
// - scrolling from the top to the end by dragging the scroll bar's thumb in 200 steps, and
//   the first 500 wheel notches, each step painted: the time in all and the worst step;
// - a change of one item while the list is scrolled to its middle: the time of the update
//   and whether the rows on screen and the scroll offset stayed (1) or not (0);
// (the stalls also as the thread's processor time, worst_cpu_ms, for a loaded machine)
// - resident memory with the items held and no list shown, then with the list shown;
// - painting one row, and painting the whole viewport of the list once.
#include "BenchMemory.h"
#include "core/state/AppContext.h"
#include "core/state/ItemListState.h"
#include "fakes/FakeSecureStore.h"
#include "shell/design/AppTheme.h"
#include "vault_ui/workspace/ItemListModel.h"
#include "vault_ui/workspace/ItemListPage.h"
#include "vault_ui/workspace/ItemRowsView.h"
#include "vault_ui/workspace/MainFrames.h"
#include "vault_ui/workspace/VaultWorkspace.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <random>

using namespace tamsora;

namespace {

constexpr int kFields = 5;

// This thread's processor time: on a shared, loaded machine the wall-clock stall of a step
// also counts the time the thread waited for a processor.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

ItemRecord benchItem(int id, std::mt19937& random)
{
    static const QStringList words = {
        QStringLiteral("中国银行"), QStringLiteral("工作邮箱"), QStringLiteral("家庭网络"),
        QStringLiteral("Github"),   QStringLiteral("公司内网"), QStringLiteral("招商银行"),
        QStringLiteral("Steam"),    QStringLiteral("路由器"),   QStringLiteral("QQ邮箱")};
    ItemRecord item;
    item.id = id;
    item.vaultId = 1;
    item.name = words[int(random() % words.size())] + QString::number(id);
    item.subName = QStringLiteral("user%1@example.com").arg(id);
    item.itemType = QStringLiteral("LOGIN");
    item.remark = QStringLiteral("备注 %1").arg(random() % 100000);
    item.createdAt = id;
    item.updatedAt = 1700000000 + qint64(random() % 10000000);
    for (int f = 0; f < kFields; ++f) {
        FieldRecord field;
        field.id = qint64(id) * 10 + f;
        field.itemId = id;
        field.fieldName = QStringLiteral("字段%1").arg(f);
        field.fieldType = f == 1 ? QStringLiteral("PASSWORD") : QStringLiteral("TEXT");
        field.isEncrypted = f == 1 ? 1 : 0;
        field.fieldValue = f == 1 ? QStringLiteral("c2VhbGVkLXZhbHVlLW9mLWEtcGFzc3dvcmQtZmllbGQtJTE=%1").arg(id)
                                  : QStringLiteral("value-%1-%2").arg(f).arg(random() % 1000000);
        field.sortOrder = f;
        item.fields.append(field);
    }
    return item;
}

// A vault of `count` items in a state, and the workspace showing it once asked for.
struct ShownList {
    explicit ShownList(int count)
    {
        items = std::make_unique<ItemListState>(std::make_shared<fakes::FakeSecureStore>(), std::nullopt);
        context.setItemListState(items.get());
        std::mt19937 random(7);
        QList<ItemRecord> all;
        all.reserve(count);
        for (int id = 1; id <= count; ++id)
            all.append(benchItem(id, random));
        for (ItemRecord& item : all)
            items->addItem(std::move(item));
    }

    void show()
    {
        workspace = std::make_unique<VaultWorkspace>(&context);
        workspace->resize(1500, 900);
        workspace->show();
        (void)QTest::qWaitForWindowExposed(workspace.get());
        (void)QTest::qWaitFor([&] { return page() && !page()->isLoading(); }, 20000);
        settle();
    }

    ItemListPage* page() const
    {
        auto* frame = workspace ? qobject_cast<WorkspaceFrame*>(workspace->frame()) : nullptr;
        return frame ? frame->listPage() : nullptr;
    }

    // One step's work on the event loop: the page takes what happened, the list paints.
    void settle() const
    {
        QCoreApplication::sendPostedEvents(page(), QEvent::MetaCall);
        page()->listArea()->viewport()->repaint();
    }

    std::unique_ptr<ItemListState> items;
    AppContext context;
    std::unique_ptr<VaultWorkspace> workspace;
};

// The shown lists are kept across benchmarks, and let go before the application ends.
std::map<int, std::unique_ptr<ShownList>>& shownLists()
{
    static std::map<int, std::unique_ptr<ShownList>> lists;
    return lists;
}

ShownList& shown(int count)
{
    auto& list = shownLists()[count];
    if (!list) {
        list = std::make_unique<ShownList>(count);
        list->show();
    }
    return *list;
}

void BM_SearchKeystroke(benchmark::State& state)
{
    ShownList& list = shown(int(state.range(0)));
    // Typed one key at a time, then cleared: narrowing steps, one wider step, the clear.
    const QStringList steps = {
        QStringLiteral("g"),  QStringLiteral("gi"), QStringLiteral("git"), QStringLiteral("gith"),
        QStringLiteral("gi"), QStringLiteral("zg"), QStringLiteral("zgy"), QString()};
    double worst = 0, worstCpu = 0;
    for (auto _ : state) {
        for (const QString& text : steps) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = threadMilliseconds();
            list.items->setSearchText(text);
            list.settle();
            worst = std::max(worst, timer.nsecsElapsed() / 1e6);
            worstCpu = std::max(worstCpu, threadMilliseconds() - cpuStart);
        }
    }
    state.counters["worst_ms"] = worst;
    state.counters["worst_cpu_ms"] = worstCpu;
}
BENCHMARK(BM_SearchKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollToTheEnd(benchmark::State& state)
{
    ShownList& list = shown(int(state.range(0)));
    QScrollBar* bar = list.page()->listArea()->verticalScrollBar();
    double worst = 0, total = 0, worstNotch = 0;
    for (auto _ : state) {
        bar->setValue(0);
        list.settle();
        QElapsedTimer all;
        all.start();
        for (int step = 1; step <= 200; ++step) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(int(qint64(bar->maximum()) * step / 200));
            list.settle();
            worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        }
        total = all.nsecsElapsed() / 1e6;
        bar->setValue(0);
        for (int notch = 0; notch < 500; ++notch) {
            QElapsedTimer timer;
            timer.start();
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            list.settle();
            worstNotch = std::max(worstNotch, timer.nsecsElapsed() / 1e6);
        }
    }
    state.counters["all_ms"] = total;
    state.counters["worst_step_ms"] = worst;
    state.counters["worst_notch_ms"] = worstNotch;
    state.counters["at_end"] = bar->maximum() > 0 ? 1 : 0;
}
BENCHMARK(BM_ScrollToTheEnd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One row painted by the delegate into an image the size of the row, and the whole list's
// viewport painted again: the list's own part of every step above, without the window system's.
void BM_PaintOneRow(benchmark::State& state)
{
    ShownList& list = shown(10000);
    ItemRowsView* view = list.page()->rowsView();
    const QRect rect = list.page()->rowRect(0);
    QImage target(rect.size(), QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(), rect.size());
    int row = 0;
    for (auto _ : state) {
        QPainter painter(&target);
        view->itemDelegate()->paint(&painter, option, list.page()->listModel()->index(row++ % 5000));
    }
}
BENCHMARK(BM_PaintOneRow)->Unit(benchmark::kMicrosecond);

void BM_ListRepaint(benchmark::State& state)
{
    ShownList& list = shown(10000);
    for (auto _ : state)
        list.page()->listArea()->viewport()->repaint();
}
BENCHMARK(BM_ListRepaint)->Unit(benchmark::kMillisecond);

void BM_OneItemEdited(benchmark::State& state)
{
    ShownList& list = shown(int(state.range(0)));
    ItemListPage* page = list.page();
    QScrollBar* bar = page->listArea()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    list.settle();
    double worst = 0, worstCpu = 0;
    bool kept = true;
    int round = 0;
    for (auto _ : state) {
        const int top = page->rowsView()->topRow();
        const QList<qint64> ids = page->shownItemIds().mid(top, 12);
        const int offset = bar->value();
        // An item on screen renamed (its place in the sort order stays).
        ItemRecord item = *list.items->getItemById(ids[3]);
        item.name = QStringLiteral("改名%1").arg(++round);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadMilliseconds();
        list.items->replaceItem(item);
        list.settle();
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        worstCpu = std::max(worstCpu, threadMilliseconds() - cpuStart);
        kept = kept && bar->value() == offset && page->shownItemIds().mid(page->rowsView()->topRow(), 12) == ids;
    }
    state.counters["worst_ms"] = worst;
    state.counters["worst_cpu_ms"] = worstCpu;
    state.counters["rows_and_offset_kept"] = kept ? 1 : 0;
}
BENCHMARK(BM_OneItemEdited)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ResidentMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    double held = 0, listed = 0, searched = 0;
    {
        // The program's own pieces that any list needs (fonts, styles, the theme) are loaded
        // by an empty workspace first: the difference is the list's own.
        ShownList empty(0);
        empty.show();
    }
    for (auto _ : state) {
        ShownList list(count);
        QCoreApplication::processEvents();
        held = bench::residentMiB();
        list.show();
        listed = bench::residentMiB();
        list.items->setSearchText(QStringLiteral("g"));
        list.settle();
        searched = bench::residentMiB();
    }
    state.counters["held_MB"] = held;
    state.counters["shown_MB"] = listed;
    state.counters["shown_over_held_MB"] = listed - held;
    state.counters["after_search_MB"] = searched;
}
BENCHMARK(BM_ResidentMemory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAppTheme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shownLists().clear();
    return 0;
}
