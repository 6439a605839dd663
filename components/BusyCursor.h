// The busy cursor over the program's windows while a command works.
#pragma once

namespace components {

// Shows the busy cursor for as long as it lives, once what the last dialog covered has been
// painted again.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace components
