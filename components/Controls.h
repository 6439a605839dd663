// The visible controls. Positions and sizes are in pixels at 96 dpi, relative to the
// parent's client area; the toolkit scales them to the screen.
#pragma once

#include "Component.h"
#include "NativeWidget.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace components {

struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TBounds&) const = default;
};

class TWinControl;

class TControl : public TComponent {
public:
    // Children go first: their widgets must not outlive the parent's.
    ~TControl() override { DestroyComponents(); }

    TWinControl* Parent() const { return ParentControl; }
    const TBounds& Bounds() const { return Place; }
    void SetBounds(const TBounds& bounds);
    // The toolkit's widget, for the platform code and tests that look at the real thing.
    TNativeWidget* Handle() const { return Native.get(); }

protected:
    TControl(TWinControl* parent, TNativeHandle native)
        : ParentControl(parent), Native(std::move(native)) {}
    // Records the layout bounds without moving the widget, for toolkits that place it
    // themselves.
    void RememberBounds(const TBounds& bounds) { Place = bounds; }

private:
    TWinControl* ParentControl;
    TBounds Place;
    TNativeHandle Native;
};

// A control that can hold other controls.
class TWinControl : public TControl {
protected:
    using TControl::TControl;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TWinControl* parent);
    void SetCaption(const std::string& caption);
};

// A single-line entry; its text is UTF-8, exactly as typed.
class TEdit : public TWinControl {
public:
    explicit TEdit(TWinControl* parent);
    std::string Text() const;
    void SetText(const std::string& text);
};

class TButton : public TWinControl {
public:
    explicit TButton(TWinControl* parent);
    void SetCaption(const std::string& caption);
    // Runs on a click; an error it raises goes to the application's error display.
    std::function<void()> OnClick;
};

// A picture; with AutoSize (the default) it takes its picture's size.
class TImage : public TControl {
public:
    explicit TImage(TWinControl* parent);
    // Shows the picture stored in the program under `name` (a JPEG).
    void LoadPictureResource(const std::string& name);
    // The name of the picture shown, for drawing it again for another screen.
    const std::string& PictureResource() const { return PictureName; }
    bool AutoSize = true;

private:
    std::string PictureName;
};

} // namespace components
