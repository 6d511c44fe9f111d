/*
 * Mirrors the state's visible list as two parallel lists, the row keys and the positions of their
 * items. sync() compares the old keys with the new ones through rowEdits() and replays the
 * difference between Qt's begin and end calls, or resets the model if there is no usable
 * difference. recordAt() goes back to the state for each record and checks the stored position
 * first, because the state can move on between two syncs.
 */
#include "vault_ui/workspace/ItemListModel.h"

#include "core/state/ItemListState.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace tamsora {

namespace {

// The runs of consecutive rows among `rows` (ascending).
QList<RowRun> runsOf(const std::vector<qsizetype>& rows)
{
    QList<RowRun> runs;
    for (const qsizetype row : rows) {
        // Rows 2, 3, 4 and 7 give the runs {2, 3} and {7, 1}.
        if (!runs.isEmpty() && runs.last().first + runs.last().count == row)
            ++runs.last().count;
        else
            runs.append({row, 1});
    }
    return runs;
}

// Marks the entries of `sequence` that form one longest strictly increasing subsequence.
std::vector<bool> longestIncreasingRun(const std::vector<qsizetype>& sequence)
{
    const size_t n = sequence.size();
    std::vector<size_t> tails;  // index into sequence of the smallest tail of each length
    std::vector<qsizetype> before(n, -1);
    for (size_t i = 0; i < n; ++i) {
        // Binary search for the first tail not below this value, which the value then replaces or
        // extends. For 3, 1, 2 the 1 replaces the 3 and the 2 is appended after it, so 1 and 2 are
        // kept. Equal values replace each other, which keeps the result strictly increasing.
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence[i],
                                         [&](size_t t, qsizetype value) { return sequence[t] < value; });
        if (at != tails.begin())
            before[i] = qsizetype(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(n, false);
    for (qsizetype i = tails.empty() ? -1 : qsizetype(tails.back()); i >= 0; i = before[size_t(i)])
        kept[size_t(i)] = true;
    return kept;
}

const QList<qsizetype>& noPositions()
{
    // Static, so that the reference outlives the call.
    static const QList<qsizetype> none;
    return none;
}

}  // namespace

std::optional<RowEdits> rowEdits(const QList<qint64>& from, const QList<qint64>& to)
{
    // Most changes touch a few rows: only what lies between the common head and tail is compared.
    qsizetype head = 0;
    while (head < from.size() && head < to.size() && from[head] == to[head])
        ++head;
    qsizetype tail = 0;
    // The limits leave out the head, so head and tail cannot overlap: from 1, 1 to 1 the head
    // takes one row, the tail none, and row 1 is removed.
    while (tail < from.size() - head && tail < to.size() - head
           && from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
        ++tail;
    const qsizetype fromEnd = from.size() - tail;
    const qsizetype toEnd = to.size() - tail;

    QHash<qint64, qsizetype> rowInTo;
    rowInTo.reserve(toEnd - head);
    for (qsizetype j = head; j < toEnd; ++j) {
        if (rowInTo.contains(to[j]))
            return std::nullopt;
        rowInTo.insert(to[j], j);
    }

    std::vector<qsizetype> foundFrom, foundTo;
    for (qsizetype i = head; i < fromEnd; ++i) {
        const auto at = rowInTo.constFind(from[i]);
        if (at != rowInTo.constEnd()) {
            // A key that stands twice in `from` yields the same target row twice; at most one of
            // them can be in the strictly increasing run, and the other is removed.
            foundFrom.push_back(i);
            foundTo.push_back(at.value());
        }
    }
    // From 1, 2, 3, 4 to 1, 3, 2, 4 the compared middle gives the target rows 2, 1. Key 3 stays,
    // while key 2 is removed at row 1 and inserted at row 2.
    const std::vector<bool> stays = longestIncreasingRun(foundTo);
    std::vector<bool> fromStays(size_t(fromEnd - head), false);
    std::vector<bool> toStays(size_t(toEnd - head), false);
    for (size_t k = 0; k < stays.size(); ++k) {
        if (!stays[k])
            continue;
        fromStays[size_t(foundFrom[k] - head)] = true;
        toStays[size_t(foundTo[k] - head)] = true;
    }
    std::vector<qsizetype> removed, inserted;
    for (qsizetype i = head; i < fromEnd; ++i)
        if (!fromStays[size_t(i - head)])
            removed.push_back(i);
    for (qsizetype j = head; j < toEnd; ++j)
        if (!toStays[size_t(j - head)])
            inserted.push_back(j);
    RowEdits edits{runsOf(removed), runsOf(inserted)};
    // Removing from the end keeps the row numbers of the runs still to be removed valid.
    std::reverse(edits.removals.begin(), edits.removals.end());
    return edits;
}

ItemListModel::ItemListModel(ItemListState* state, QObject* parent) : QAbstractListModel(parent), state_(state) {}

void ItemListModel::sync()
{
    const QList<qsizetype>& positions = state_ ? state_->visibleItemPositions() : noPositions();
    // The keys come with the positions, kept by the state as single items change: no row's
    // record is read here.
    QList<qint64> next = state_ ? state_->visibleItemKeys() : QList<qint64>();
    // Equal keys do not mean equal contents: positions may have shifted and records may have
    // changed, so the rows are still announced as changed.
    if (next == ids_) {
        positions_ = positions;
        changedRows(0, int(ids_.size()) - 1);
        return;
    }
    const std::optional<RowEdits> edits = rowEdits(ids_, next);
    if (!edits || edits->removals.size() + edits->insertions.size() > kMaxEditRuns) {
        beginResetModel();
        ids_ = std::move(next);
        positions_ = positions;
        endResetModel();
        return;
    }
    for (const RowRun& run : edits->removals) {
        beginRemoveRows(QModelIndex(), int(run.first), int(run.first + run.count - 1));
        // Both lists are cut together between begin and end, because a view may ask for rows as
        // soon as endRemoveRows() signals.
        ids_.remove(run.first, run.count);
        positions_.remove(run.first, run.count);
        endRemoveRows();
    }
    // Runs go in ascending, so all rows before run.first already match `next` and the same row
    // number is right in both lists.
    for (const RowRun& run : edits->insertions) {
        beginInsertRows(QModelIndex(), int(run.first), int(run.first + run.count - 1));
        for (qsizetype k = 0; k < run.count; ++k) {
            ids_.insert(run.first + k, next[run.first + k]);
            positions_.insert(run.first + k, positions[run.first + k]);
        }
        endInsertRows();
    }
    // Rows that stayed still carry their positions from the sync before; this replaces them in one
    // go.
    positions_ = positions;
    // The records of the rows that stayed may have changed too.
    changedRows(0, int(ids_.size()) - 1);
}

void ItemListModel::changedRows(int first, int last, const QList<int>& roles)
{
    if (first <= last)
        emit dataChanged(index(first), index(last), roles);
}

int ItemListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ids_.size()); }

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= ids_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (const ItemRecord* item = recordAt(index.row()))
            return item->name;
        return {};
    case itemIdRole:
        return ids_[index.row()];
    case highlightedRole:
        return highlighted_ == ids_[index.row()];
    default:
        return {};
    }
}

const ItemRecord* ItemListModel::recordAt(int row) const
{
    if (!state_ || row < 0 || row >= ids_.size())
        return nullptr;
    const QList<ItemRecord>& items = state_->items();
    const qint64 id = ids_[row];
    const qsizetype p = positions_[row];
    // An item without an id is known by its position: the one at position 0 has the key -1, the
    // one at 4 has -5.
    const auto isIt = [&](qsizetype at) { return items[at].id ? *items[at].id == id : -1 - at == id; };
    // The state may have changed since the last sync (it is merged once per turn): the
    // position is checked, and the item looked up when it moved.
    if (p < items.size() && isIt(p))
        return &items[p];
    const std::vector<std::optional<qint64>>& ids = state_->itemIds();
    const auto at = std::find(ids.begin(), ids.end(), std::optional<qint64>(id));
    // The index found among the ids is used in the items, so both lists of the state must run in
    // parallel. The pointer leads into the state's list and must not be kept across a change of
    // it.
    return at == ids.end() ? nullptr : &items[at - ids.begin()];
}

void ItemListModel::setHighlightedId(std::optional<qint64> id)
{
    if (id == highlighted_)
        return;
    const std::optional<qint64> was = highlighted_;
    highlighted_ = id;
    // Both the old and the new row need repainting; an id without a row, such as that of a
    // filtered-out item, is skipped.
    for (const std::optional<qint64>& changed : {was, id}) {
        if (!changed)
            continue;
        const int row = rowOf(*changed);
        if (row >= 0)
            changedRows(row, row, {highlightedRole});
    }
}

}  // namespace tamsora
