// Lower case by Qt's Unicode tables, which do not depend on the locale.
#include "ApplicationTitle.h"

#include <QString>

namespace components {

std::string LowerCase(std::string_view text) {
    const QByteArray lower =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toUtf8();
    return std::string(lower.constData(), static_cast<std::size_t>(lower.size()));
}

} // namespace components
