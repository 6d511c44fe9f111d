#pragma once
// A back request aimed at a page (the mouse's back button, the back key) runs the page's own
// close instead of leaving the screen the page is on.

#include <functional>

class QWidget;

namespace tamsora {

// While `page` is shown, a back request at it or at a widget inside it runs `onBack` and goes
// no further. What watches for the requests goes with the page.
void handleBackRequests(QWidget* page, std::function<void()> onBack);

}  // namespace tamsora
