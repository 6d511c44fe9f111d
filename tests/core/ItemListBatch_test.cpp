// A batch of item-list changes: the items change at once, the tags are recounted and
// changed() sent once when the outermost batch ends, and not at all when nothing changed.
#include "core/state/ItemListState.h"
#include "fakes/FakeSecureStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace tamsora;
using namespace Qt::StringLiterals;

namespace {

// Records built here differ only in id, name and archived; they all carry the tag with id 7.
ItemRecord item(qint64 id, qint64 archived = 0)
{
    ItemRecord r;
    r.id = id;
    r.name = u"项目 "_s + QString::number(id);
    r.archived = archived;
    TagRecord tag;
    tag.id = 7;
    tag.name = u"工作"_s;
    r.tags << tag;
    return r;
}

TEST(ItemListBatch, ChangesAreAnnouncedOnceWhenTheOutermostBatchEnds)
{
    ItemListState state(std::make_shared<fakes::FakeSecureStore>(), std::nullopt);
    QSignalSpy changed(&state, &ItemListState::changed);
    {
        ItemListState::ChangeBatch outer(state);
        state.addItem(item(1));
        {
            ItemListState::ChangeBatch inner(state);
            state.addItem(item(2));
            state.addItem(item(3, 1));
        }
        // The inner batch has closed by now with two additions made, yet the count stays 0 because
        // the outer one still holds the signal back.
        EXPECT_EQ(changed.size(), 0) << "the outer batch is still open";
        state.replaceItem(item(2, 1));
        state.removeItem(1);
        // Items 1, 2 and 3 went in, 2 was replaced in place and 1 removed, which leaves 2 and 3.
        EXPECT_EQ(state.items().size(), 2) << "the list itself changes at once";
    }
    EXPECT_EQ(changed.size(), 1);

    {
        ItemListState::ChangeBatch nothing(state);
    }
    EXPECT_EQ(changed.size(), 1) << "a batch without changes says nothing";

    state.addItem(item(4));
    EXPECT_EQ(changed.size(), 2) << "outside a batch every change is announced";
}

TEST(ItemListBatch, ABatchThatOutlivesItsStateIsHarmless)
{
    auto state = std::make_unique<ItemListState>(std::make_shared<fakes::FakeSecureStore>(), std::nullopt);
    // Both objects live on the heap so the test can destroy the state first, an order that scoped
    // locals declared this way round would not give.
    auto batch = std::make_unique<ItemListState::ChangeBatch>(*state);
    state->addItem(item(1));
    state.reset();
    // The batch ends with a change pending and its state already destroyed, so its destructor must
    // not touch the state.
    batch.reset();
    SUCCEED();
}

}  // namespace
