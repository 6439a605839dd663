/*
 * Pins how error text is finished for display and how an argument is put into a message template,
 * by comparing exact strings.
 */
#include "Errors.h"

#include <gtest/gtest.h>

using namespace moneypatch;

// The last byte decides: '/' (0x2F) sorts after '.' (0x2E) and gains a stop, while ',' and ' '
// sort before it and gain none. The final 0xA9 of the UTF-8 case must compare as unsigned, and
// empty text stays empty.
TEST(DisplayedMessage, AppendsFullStopAfterCharactersSortingAfterIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"Cannot open file /tmp/save 1", "Cannot open file /tmp/save 1."},
        {"Stream read error", "Stream read error."},
        {"ends in a full stop.", "ends in a full stop."},
        {"ends in a comma,", "ends in a comma,"},
        {"ends in a space ", "ends in a space "},
        {"ends in a slash/", "ends in a slash/."},
        {"ends in \xC3\xA9", "ends in \xC3\xA9."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(DisplayedMessage(message), shown) << message;
}

TEST(FormatErrorMessage, PutsTheArgumentInPlaceOfTheMarker) {
    EXPECT_EQ(FormatErrorMessage(SFOpenError, "C:\\saves\\a.sav"),
              "Cannot open file C:\\saves\\a.sav");
    // A marker inside the argument is plain text and is not substituted again.
    EXPECT_EQ(FormatErrorMessage(SInvalidInteger, "%s"), "'%s' is not a valid integer value");
    EXPECT_EQ(FormatErrorMessage(SFCreateError, ""), "Cannot create file ");
}
