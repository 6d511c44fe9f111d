#pragma once
// The rows of the item list as a Qt list model over ItemListState's visible list: one row per
// shown item, keyed by the item's id. A sync turns the difference between the rows and what
// the state shows now into row-level removes and inserts (an item that moved is removed and
// inserted again) and one data change over the rows that stayed, so that a view keeps its
// place; only a change of very many scattered rows resets the model. The records are read
// from the state when a row is painted, never copied.

#include "core/items/ItemRecord.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include <optional>

namespace tamsora {

class ItemListState;

// The edits that turn one list of keys into another: the runs of rows to remove (in rows of
// `from`, last run first) and then the runs to insert (in rows of `to`, first run first).
// The rows that stay keep their order: of the rows found in both lists, the longest run that
// is in the same order in both stays, every other one is removed and inserted again. None
// when the rows that differ hold a key twice.
struct RowRun {
    qsizetype first;
    qsizetype count;
    bool operator==(const RowRun&) const = default;
};
struct RowEdits {
    QList<RowRun> removals;
    QList<RowRun> insertions;
};
std::optional<RowEdits> rowEdits(const QList<qint64>& from, const QList<qint64>& to);

class ItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { itemIdRole = Qt::UserRole + 1, highlightedRole };
    // Above this many runs of removed and inserted rows a sync resets the model instead.
    static constexpr qsizetype kMaxEditRuns = 256;

    explicit ItemListModel(ItemListState* state, QObject* parent = nullptr);

    // Brings the rows in line with the state's visible list.
    void sync();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The record of a row, or null when the state no longer holds it.
    const ItemRecord* recordAt(int row) const;
    // The id of a row (a held item without an id has a negative key of its own).
    qint64 idAt(int row) const { return ids_.value(row, -1); }
    // The row of an id, or -1.
    int rowOf(qint64 id) const { return int(ids_.indexOf(id)); }
    const QList<qint64>& ids() const { return ids_; }

    // The item shown as selected; it stays selected, by id, across every sync.
    std::optional<qint64> highlightedId() const { return highlighted_; }
    void setHighlightedId(std::optional<qint64> id);

private:
    void changedRows(int first, int last, const QList<int>& roles = {});

    QPointer<ItemListState> state_;
    QList<qint64> ids_;
    QList<qsizetype> positions_;  // where each row's item lay in the state at the last sync
    std::optional<qint64> highlighted_;
};

}  // namespace tamsora
