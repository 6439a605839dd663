#include "Win32Pictures.h"
#include "Win32Handles.h"

#include <wincodec.h>

namespace components::win32 {

namespace {

constexpr int LayoutDpi = 96;

// A resource's bytes, which live as long as the program.
bool FindPictureData(const std::wstring& name, const void*& data, DWORD& size) {
    HRSRC resource = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    data = loaded ? LockResource(loaded) : nullptr;
    size = data ? SizeofResource(nullptr, resource) : 0;
    return data != nullptr;
}

// Decodes a picture with Windows' own codecs into a top-down 32-bit bitmap, its size times
// numerator / denominator (resampled only when that is not its own size).
HBITMAP Decode(const void* data, DWORD size, int numerator, int denominator) {
    TComPtr<IWICImagingFactory> factory;
    TComPtr<IWICStream> stream;
    TComPtr<IWICBitmapDecoder> decoder;
    TComPtr<IWICBitmapFrameDecode> frame;
    TComPtr<IWICFormatConverter> converter;
    TComPtr<IWICBitmapScaler> scaler;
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

    IWICBitmapSource* pixels = converter.Get();
    const UINT wantedWidth =
        static_cast<UINT>(MulDiv(static_cast<int>(width), numerator, denominator));
    const UINT wantedHeight =
        static_cast<UINT>(MulDiv(static_cast<int>(height), numerator, denominator));
    if (wantedWidth == 0 || wantedHeight == 0)
        return nullptr;
    if (wantedWidth != width || wantedHeight != height) {
        if (FAILED(factory->CreateBitmapScaler(scaler.Receive())) ||
            FAILED(scaler->Initialize(converter.Get(), wantedWidth, wantedHeight,
                                      WICBitmapInterpolationModeFant)))
            return nullptr;
        pixels = scaler.Get();
        width = wantedWidth;
        height = wantedHeight;
    }

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    TGdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap.Get() || FAILED(pixels->CopyPixels(nullptr, width * 4, width * 4 * height,
                                                   static_cast<BYTE*>(bits))))
        return nullptr;
    return bitmap.Release();
}

} // namespace

std::wstring PictureResourceFor(const std::wstring& name, int dpi) {
    return dpi > LayoutDpi ? name + L"_2X" : name;
}

HBITMAP DecodePictureResource(const std::wstring& name) {
    const void* data = nullptr;
    DWORD size = 0;
    return FindPictureData(name, data, size) ? Decode(data, size, 1, 1) : nullptr;
}

HBITMAP LoadPicture(const std::wstring& name, int dpi) {
    const void* data = nullptr;
    DWORD size = 0;
    const std::wstring chosen = PictureResourceFor(name, dpi);
    // The copy drawn at twice the size covers half as many layout pixels as it has pixels;
    // without one, the plain copy is stretched.
    if (chosen != name && FindPictureData(chosen, data, size))
        return Decode(data, size, dpi, 2 * LayoutDpi);
    return FindPictureData(name, data, size) ? Decode(data, size, dpi, LayoutDpi) : nullptr;
}

int WindowDpi(HWND window) {
    // Windows 10 knows each window's screen; older versions have one DPI for every screen.
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        reinterpret_cast<TGetDpiForWindow>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow) {
        if (UINT dpi = getDpiForWindow(window); dpi > 0)
            return static_cast<int>(dpi);
    }
    HDC context = GetDC(window);
    const int dpi = context ? GetDeviceCaps(context, LOGPIXELSX) : 0;
    if (context)
        ReleaseDC(window, context);
    return dpi > 0 ? dpi : LayoutDpi;
}

} // namespace components::win32
