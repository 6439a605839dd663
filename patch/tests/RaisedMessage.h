// The message of the error an action raises, when it is of the expected kind; otherwise
// a description of what happened instead, so a failed comparison shows it.
#pragma once

#include "Errors.h"

#include <string>

namespace moneypatch::testing {

template <typename Error, typename Action> std::string RaisedMessage(Action&& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.Message;
    } catch (const Exception& other) {
        return "wrong kind of error: " + other.Message;
    }
    return "nothing raised";
}

} // namespace moneypatch::testing
