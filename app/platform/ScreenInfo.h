#pragma once
// Information about the screens the window can be shown on, in logical pixels.

#include <QList>
#include <QRect>
#include <QString>

namespace tamsora {

struct ScreenDetails {
    QString name;
    QRect geometry;  // the whole screen
    QRect availableArea;  // without task bars and docks
    double devicePixelRatio = 1.0;
    double logicalDpi = 96.0;

    bool operator==(const ScreenDetails&) const = default;
};

class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;

    // Every connected screen, the primary one first; empty when there is none.
    virtual QList<ScreenDetails> screens() const = 0;
    // The primary screen, or a default-made one when there is none.
    virtual ScreenDetails primaryScreen() const = 0;
};

}  // namespace tamsora
