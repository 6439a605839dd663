// Laid out as help2man reads it: usage, description, "Options:", then paragraphs that
// open with a heading line ("Exit status:", "Examples:" last, as its own section).
#include "HelpText.h"

namespace moneypatch::cli {

const char* const HelpText =
    "Usage: moneypatch [OPTION]... AMOUNT FILE\n"
    "Raise the money in a saved game of Bramblecourt: every place in FILE where\n"
    "AMOUNT is stored as a 4-byte little-endian integer, at any byte offset, becomes\n"
    "99999999, and FILE is saved again (also when AMOUNT was not found).\n"
    "\n"
    "AMOUNT and OLD are read as the window's entry reads them: leading spaces, then\n"
    "a decimal number with an optional sign, or a hexadecimal one behind $, x or 0x.\n"
    "An argument that starts with - and a digit is an amount, not an option.\n"
    "\n"
    "Options:\n"
    "  -n, --dry-run        list the offsets that would be replaced; write nothing\n"
    "  -b, --backup         keep the original as FILE.bak first (as sed -i.bak does)\n"
    "      --suffix=SUFFIX  name the backup FILE+SUFFIX (as cp --backup); implies -b\n"
    "  -q, --quiet          print nothing on success or not found; see exit status\n"
    "      --was=OLD        the amount an older copy of FILE held; pair with --in\n"
    "      --in=OLD_FILE    replace only where OLD_FILE held OLD (repeatable pair)\n"
    "  -h, --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "Options may come before or after the operands; -- ends them.\n"
    "\n"
    "A common amount such as 500 may also be stored as an item count or a level.\n"
    "To replace only the money: copy the save, spend or earn money in the game, save\n"
    "again, and name the copy with --in and the amount it held with --was. Only the\n"
    "places where every copy held its amount and FILE holds AMOUNT are replaced.\n"
    "Older copies are only read.\n"
    "\n"
    "Exit status:\n"
    " 0  if AMOUNT was replaced (with -n: would be replaced),\n"
    " 1  if AMOUNT is not in FILE, or no place of it survives --was and --in,\n"
    " 2  on an error; FILE is then as it was, unless only the message was lost, or\n"
    "    a write into FILE itself failed and so did putting its old bytes back (rare;\n"
    "    --backup keeps a copy for that case).\n"
    "\n"
    "Examples:\n"
    "  moneypatch 500 slot1.sav         replace every 500 in slot1.sav\n"
    "  moneypatch -n 500 slot1.sav      list where 500 is, change nothing\n"
    "  cp slot1.sav slot1-copy.sav      then spend 150 in the game, save again\n"
    "  moneypatch --was 500 --in slot1-copy.sav 350 slot1.sav\n"
    "                                   replace only where 500 became 350\n";

const char* const VersionText = "moneypatch (Bramblecourt money patcher) " MONEYPATCH_VERSION "\n"
                                "Copyright (c) Bramblecourt money patcher contributors\n"
                                "\n"
                                "License: MIT\n";

const char* const UsageHint = "Usage: moneypatch [OPTION]... AMOUNT FILE\n"
                              "Try 'moneypatch --help' for more information.\n";

} // namespace moneypatch::cli
