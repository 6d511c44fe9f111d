// Search over a list of 10,000 items for a two-letter pinyin query, beside a plain substring
// scan of the same names. Each iteration is one whole pass, as one list rebuild does.

#include "core/catalog/ItemSearch.h"
#include "core/catalog/PinyinInitials.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

#include <random>

using namespace tamsora;
using namespace Qt::StringLiterals;

namespace {

constexpr int kItems = 10000;

struct Item {
    QString name;
    QString remark;
    QList<SearchField> fields;
};

// Names of two to six common characters, some with a Latin word in front, like the titles
// people give their logins ("QQ邮箱", "招商银行", "Apple 账号").
QList<Item> makeItems(bool withDetails)
{
    const QString common =
        u"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后"
        u"多定行学法所民得经"
        "十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政"
        "四日那社义事平形相全"
        "表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并"
        "提直题党程展五果料象"
        "员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被"
        "干做必战先回则任取据"
        "处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切"
        "打白教速花带安场身车"
        "例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且"
        "究观越织装影算低持音"
        "众书布复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率"
        "族维划选标写存候毛亲"
        "快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严银邮箱密码账户网站服务器钱包护照驾驶"_s;
    const QString latin[] = {u"QQ"_s, u"iPhone "_s, u"Apple "_s, u"GitHub "_s, u"VPN-"_s};
    std::mt19937 random(20240601);
    std::uniform_int_distribution<qsizetype> pick(0, common.size() - 1);
    std::uniform_int_distribution<int> length(2, 6);
    std::uniform_int_distribution<int> percent(0, 99);

    QList<Item> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        Item item;
        if (percent(random) < 10)
            item.name = latin[percent(random) % 5];
        for (int n = length(random); n > 0; --n)
            item.name += common[pick(random)];
        if (withDetails) {
            item.remark = u"家里路由器的管理员账号，换过一次密码"_s;
            item.fields = {{u"user%1@example.com"_s.arg(i), 0},
                           {u"SEALED-VALUE-BASE64-TEXT-%1"_s.arg(i), 1},
                           {u"https://example.com/login"_s, 0}};
        }
        items.append(std::move(item));
    }
    return items;
}

const QList<Item>& namesOnly()
{
    static const QList<Item> items = makeItems(false);
    return items;
}

const QList<Item>& withDetails()
{
    static const QList<Item> items = makeItems(true);
    return items;
}

const QString kQuery = u"zg"_s;

void BM_PlainContainsScan(benchmark::State& state)
{
    const auto& items = namesOnly();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& item : items)
            hits += item.name.contains(kQuery) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(BM_PlainContainsScan)->Unit(benchmark::kMicrosecond);

// What visibleItems does: the query prepared once per rebuild.
void BM_MatchesSearch(benchmark::State& state)
{
    const auto& items = namesOnly();
    int hits = 0;
    for (auto _ : state) {
        const ItemSearchQuery query(kQuery);
        hits = 0;
        for (const auto& item : items)
            hits += matchesSearchText(item.name, item.remark, item.fields, query) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(BM_MatchesSearch)->Unit(benchmark::kMicrosecond);

// The same with the query prepared again for every item.
void BM_MatchesSearchQueryPerItem(benchmark::State& state)
{
    const auto& items = namesOnly();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& item : items)
            hits += matchesSearchText(item.name, item.remark, item.fields, kQuery) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(BM_MatchesSearchQueryPerItem)->Unit(benchmark::kMicrosecond);

// Items with a note and three fields (one sealed): every step of the search runs.
void BM_MatchesSearchWithNotesAndFields(benchmark::State& state)
{
    const auto& items = withDetails();
    for (auto _ : state) {
        const ItemSearchQuery query(kQuery);
        int hits = 0;
        for (const auto& item : items)
            hits += matchesSearchText(item.name, item.remark, item.fields, query) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(BM_MatchesSearchWithNotesAndFields)->Unit(benchmark::kMicrosecond);

// For comparison: matching through the bounded cache of initials lists. With more names
// than the cache holds, every lookup misses.
void BM_InitialsThroughCache(benchmark::State& state)
{
    const auto& items = namesOnly();
    const qsizetype count = state.range(0);
    for (auto _ : state) {
        int hits = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const PinyinInitials initials = pinyinInitials(items[i].name);
            for (qsizetype k = 0; k + 1 < initials.size(); ++k)
                if (initials[k].contains(u'z') && initials[k + 1].contains(u'g')) {
                    ++hits;
                    break;
                }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InitialsThroughCache)->Arg(400)->Arg(kItems)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
