// The controls as Win32 child windows.
#include "Application.h"
#include "Controls.h"
#include "WideText.h"
#include "Win32Handles.h"
#include "Win32Toolkit.h"

#include <commctrl.h>
#include <map>
#include <vector>
#include <wincodec.h>

namespace components {

namespace {

// Pictures shown by image controls; a static control does not free its bitmap itself.
std::map<HWND, win32::GdiObject<HBITMAP>>& Pictures() {
    static std::map<HWND, win32::GdiObject<HBITMAP>> pictures;
    return pictures;
}

int NextControlId = 100; // clear of IDOK and IDCANCEL, which Enter and Escape send

TNativeHandle MakeChild(TWinControl* parent, const wchar_t* windowClass, DWORD style,
                        DWORD exStyle = 0) {
    HWND window = CreateWindowExW(
        exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent->Handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId++)), win32::Instance(), nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(win32::DialogFont()), FALSE);
    return TNativeHandle(window);
}

void SetText(HWND window, const std::string& text) {
    SetWindowTextW(window, moneypatch::WideFromUtf8(text).c_str());
}

// A group box neither passes its children's notifications on nor paints its inside; this
// sends the notifications to the form and fills the inside with the form's colour.
LRESULT CALLBACK GroupBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
    switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT inside{};
        GetClientRect(window, &inside);
        FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    default:
        return DefSubclassProc(window, message, wParam, lParam);
    }
}

// Decodes a JPEG (or any picture Windows knows) into a bitmap, with Windows' own codecs.
HBITMAP DecodePicture(const void* data, DWORD size) {
    win32::ComPtr<IWICImagingFactory> factory;
    win32::ComPtr<IWICStream> stream;
    win32::ComPtr<IWICBitmapDecoder> decoder;
    win32::ComPtr<IWICBitmapFrameDecode> frame;
    win32::ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.ReceiveVoid())) ||
        FAILED(factory->CreateStream(stream.Receive())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size)) ||
        FAILED(factory->CreateDecoderFromStream(
            stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Receive())) ||
        FAILED(decoder->GetFrame(0, frame.Receive())) ||
        FAILED(factory->CreateFormatConverter(converter.Receive())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)))
        return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    win32::GdiObject<HBITMAP> bitmap(
        CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap.Get() || FAILED(converter->CopyPixels(nullptr, width * 4, width * 4 * height,
                                                      static_cast<BYTE*>(bits))))
        return nullptr;
    return bitmap.Release();
}

} // namespace

void TNativeRelease::operator()(TNativeWidget* window) const {
    DestroyWindow(window);
    Pictures().erase(window);
}

void TControl::SetBounds(const TBounds& bounds) {
    Place = bounds;
    MoveWindow(Native.get(), win32::Scale(bounds.Left), win32::Scale(bounds.Top),
               win32::Scale(bounds.Width), win32::Scale(bounds.Height), TRUE);
}

TGroupBox::TGroupBox(TWinControl* parent)
    : TWinControl(parent, MakeChild(parent, WC_BUTTONW, BS_GROUPBOX, WS_EX_CONTROLPARENT)) {
    SetWindowSubclass(Handle(), GroupBoxProc, 0, 0);
}

void TGroupBox::SetCaption(const std::string& caption) {
    SetText(Handle(), caption);
}

TEdit::TEdit(TWinControl* parent)
    : TWinControl(parent,
                  MakeChild(parent, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE)) {
    SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0); // as long as the control can hold
}

std::string TEdit::Text() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return moneypatch::Utf8FromWide(text);
}

void TEdit::SetText(const std::string& text) {
    components::SetText(Handle(), text);
}

TButton::TButton(TWinControl* parent)
    : TWinControl(parent, MakeChild(parent, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON)) {
    // The form's window procedure finds the button, and its OnClick, from here.
    SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void TButton::SetCaption(const std::string& caption) {
    components::SetText(Handle(), caption);
}

TImage::TImage(TWinControl* parent) : TControl(parent, MakeChild(parent, WC_STATICW, SS_BITMAP)) {}

void TImage::LoadPictureResource(const std::string& name) {
    std::wstring resourceName = moneypatch::WideFromUtf8(name);
    HRSRC resource =
        FindResourceW(nullptr, resourceName.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    HBITMAP picture = data ? DecodePicture(data, SizeofResource(nullptr, resource)) : nullptr;
    if (!picture)
        return;
    Pictures()[Handle()] = win32::GdiObject<HBITMAP>(picture);
    SendMessageW(Handle(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    BITMAP size{};
    GetObjectW(picture, sizeof size, &size);
    if (AutoSize)
        SetBounds({Bounds().Left, Bounds().Top, win32::Unscale(size.bmWidth),
                   win32::Unscale(size.bmHeight)});
}

} // namespace components
