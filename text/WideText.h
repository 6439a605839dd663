// Conversions between our UTF-8 strings and the UTF-16 of the Windows wide calls.
#pragma once

#include <string>

namespace moneypatch {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

} // namespace moneypatch
