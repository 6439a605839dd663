#pragma once

#include <QString>
#include <string>

namespace components {

// Our strings are UTF-8 throughout; Qt's are UTF-16.
inline QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace components
