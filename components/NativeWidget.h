// The toolkit's own object behind each visible control: a Qt widget on Linux, a window
// handle on Windows. The component layer creates and destroys them; nothing above it does.
#pragma once

#include <memory>

#ifdef _WIN32
struct HWND__;
namespace components {
using TNativeWidget = HWND__;
}
#else
class QWidget;
namespace components {
using TNativeWidget = QWidget;
}
#endif

namespace components {

struct TNativeRelease {
    void operator()(TNativeWidget* widget) const;
};
using TNativeHandle = std::unique_ptr<TNativeWidget, TNativeRelease>;

} // namespace components
