/*
 * Builds error messages from templates and throws the errors that name a file, carrying message,
 * reason and path together.
 */
#include "Errors.h"

namespace moneypatch {

std::string FormatErrorMessage(std::string_view messageTemplate, std::string_view argument) {
    std::string result(messageTemplate);
    // Only the first %s is replaced, so a %s inside the path stays; without one the template comes
    // back unchanged.
    if (auto at = result.find("%s"); at != std::string::npos)
        result.replace(at, 2, argument);
    return result;
}

void RaiseCannotOpen(const std::string& path, std::string reason) {
    EFOpenError error(FormatErrorMessage(SFOpenError, path), std::move(reason));
    error.NamedFile = path;
    throw error;
}

void RaiseCannotCreate(const std::string& path, std::string reason) {
    EFCreateError error(FormatErrorMessage(SFCreateError, path), std::move(reason));
    error.NamedFile = path;
    throw error;
}

// An empty message stays empty, and one ending in "." or ")" gains nothing.
std::string DisplayedMessage(std::string_view message) {
    std::string result(message);
    // Compared as unsigned bytes, so non-ASCII endings also get the full stop.
    if (!result.empty() && static_cast<unsigned char>(result.back()) > '.')
        result += '.';
    return result;
}

} // namespace moneypatch
