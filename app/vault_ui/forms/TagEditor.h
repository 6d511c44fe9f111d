#pragma once
// The tag part of the item forms: the chips of the attached tags (each with a close icon),
// the tag input and, under it, the vault's tags whose name contains the typed text.

#include "core/items/ItemRecord.h"
#include "shell/design/TextController.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QListWidget;

namespace tamsora {

class WrapLayout;

class IconButton;
class LabeledTextField;
class TextLabel;

// One attached tag: its name and a close icon that removes it.
class TagChip : public QWidget {
    Q_OBJECT
public:
    TagChip(const QString& name, std::function<void()> onRemove, QWidget* parent = nullptr);

    QString name() const { return name_; }
    IconButton* removeButton() const { return remove_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    IconButton* remove_;
};

// The chips, placed left to right and wrapped onto as many lines as they need.
class TagChipRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;

    explicit TagChipRow(QWidget* parent = nullptr);
    void setChips(const QList<TagChip*>& chips);
    const QList<TagChip*>& chips() const { return chips_; }

private:
    WrapLayout* layout_;
    QList<TagChip*> chips_;
};

class TagEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSuggestionsMaxHeight = 176;

    // `vaultTags` gives the open vault's tags at the moment they are asked for.
    TagEditor(std::function<QList<TagRecord>()> vaultTags, QList<TagRecord> tags, QWidget* parent = nullptr);

    const QList<TagRecord>& tags() const { return tags_; }
    const QList<TagRecord>& suggestions() const { return suggestions_; }
    TextController* controller() const { return controller_.get(); }

    // The vault's tags whose name contains the text (as typed, exact case); none for "".
    void suggestTags(const QString& text);
    // The trimmed name: nothing when empty or already attached (the input keeps its text);
    // else the vault's tag of that name, or a new tag with id 0.
    void addTagByName(const QString& text);
    // Attaches the tag unless one of that name is attached; always clears the input and the
    // suggestions.
    void addTag(const TagRecord& tag);
    // Takes off every attached tag of that name.
    void removeTag(const TagRecord& tag);

    LabeledTextField* input() const { return input_; }
    TagChipRow* chipRow() const { return chipRow_; }
    QListWidget* suggestionList() const { return suggestionList_; }

private:
    void rebuild();

    std::function<QList<TagRecord>()> vaultTags_;
    QList<TagRecord> tags_;
    QList<TagRecord> suggestions_;
    std::unique_ptr<TextController> controller_;
    TagChipRow* chipRow_;
    LabeledTextField* input_;
    QListWidget* suggestionList_;
};

}  // namespace tamsora
