// Laid out as help2man reads it: usage, description, "Options:", then paragraphs that
// open with a heading line, each a section of the manual page ("Backups:", "Patching only
// the money:", "Exit status:", "Examples:" last).
#include "HelpText.h"

namespace moneypatch::cli {

const char* const HelpText =
    "Usage: moneypatch [OPTION]... AMOUNT FILE\n"
    "Raise the money in a saved game of Bramblecourt: every place in FILE where\n"
    "AMOUNT is stored as a 4-byte little-endian integer, at any byte offset, becomes\n"
    "99999999 (or VALUE, with --to), and FILE is saved again (also when AMOUNT was\n"
    "not found). Quit the game first, and keep a copy of the save.\n"
    "\n"
    "AMOUNT, OLD and VALUE are read as the window's entry reads them: leading spaces,\n"
    "then a decimal number with an optional sign, from -2147483648 to 2147483647, or\n"
#ifdef _WIN32
    "a hexadecimal one up to FFFFFFFF behind $, x or 0x. In PowerShell write 0x1F4,\n"
    "since $ starts a variable there; cmd takes $1F4 as it is. An argument starting\n"
    "with - and a digit is an amount.\n"
#else
    "a hexadecimal one up to FFFFFFFF behind $, x or 0x. In a shell, quote the $ form\n"
    "('$1F4') or write 0x1F4. An argument starting with - and a digit is an amount.\n"
#endif
    "\n"
    "Options:\n"
    "  -n, --dry-run           list the offsets that would be replaced; write nothing\n"
    "                          (but put back a save an earlier run left cut off)\n"
    "  -v, --verbose           list the offsets replaced, then how many there were\n"
    "      --to=VALUE          write VALUE instead of 99999999\n"
    "      --all               change AMOUNT however many places hold it; see below\n"
    "  -b                      like --backup but does not accept an argument\n"
    "      --backup[=CONTROL]  keep the original first; see Backups below\n"
    "      --suffix=SUFFIX     name a simple backup FILE+SUFFIX; implies --backup\n"
    "  -q, --quiet             print nothing on success or not found; see exit status\n"
    "      --was=OLD           the amount an older copy of FILE held; pair with --in\n"
    "      --in=OLD_FILE       replace only where OLD_FILE held OLD (repeatable pair)\n"
    "  -h, --help              display this help and exit\n"
    "      --version           output version information and exit\n"
    "\n"
#ifdef _WIN32
    "Options start with - (as -b), not / (as /b), and may come before or after the\n"
    "operands; -- ends them. A lone /? also displays this help.\n"
#else
    "Options may come before or after the operands; -- ends them. On Windows, a\n"
    "lone /? also displays this help.\n"
#endif
    "\n"
    "The lists of --dry-run and --verbose start with the amount searched for, in\n"
    "decimal and in hexadecimal (\"Searching for 500 ($1F4):\"), then give each place\n"
    "on a line of its own: its offset in FILE in hexadecimal, then the same offset in\n"
    "decimal, as in \"0x0000a3f0 41968\"; a last line counts them.\n"
    "\n"
    "Backups:\n"
    "A backup is made only when FILE's bytes will change, so running the command\n"
    "again over a patched save leaves the backup alone. The backup suffix is .bak,\n"
    "unless set with --suffix or SIMPLE_BACKUP_SUFFIX. The version control method\n"
    "may be selected via the --backup option or through the VERSION_CONTROL\n"
    "environment variable. Here are the values:\n"
    "\n"
    "  none, off       never make backups (even if --backup is given)\n"
    "  numbered, t     make numbered backups: FILE.~1~, FILE.~2~, ...\n"
    "  existing, nil   numbered if numbered backups exist, simple otherwise\n"
    "  simple, never   always make simple backups\n"
    "\n"
    "The default is existing. A simple backup is replaced by the next one; a\n"
    "numbered one never is. To undo a patch, put the backup back in its place:\n"
#ifdef _WIN32
    "copy slot1.sav.bak slot1.sav\n"
#else
    "mv slot1.sav.bak slot1.sav\n"
#endif
    "\n"
    "Patching only the money:\n"
    "A common amount such as 500 may also be stored as an item count or a price.\n"
    "To replace only the money: copy the save, spend or earn money in the game, save\n"
    "again, and name the copy with --in and the amount it held with --was. Only the\n"
    "places where every copy held its amount and FILE holds AMOUNT are replaced.\n"
    "Older copies are only read.\n"
    "\n"
    "Money is in one or two places of a save. A run that would change AMOUNT in\n"
    "more than 16 places (a small count such as 0 or 1 is in thousands) changes\n"
    "nothing and says how many there are: -n lists them, --was and --in narrow them\n"
    "down to the money, and --all changes them all anyway. A --was equal to AMOUNT\n"
    "narrows nothing: the places that did not change are the counts, not the money.\n"
    "\n"
    "Exit status:\n"
    " 0  if AMOUNT was replaced (with -n: would be replaced),\n"
    " 1  if AMOUNT is not in FILE, or no place of it survives --was and --in,\n"
    " 2  on an error, or when a run would change more than 16 places without --all\n"
    "    (see above); FILE is then as it was, unless only the message was lost, or\n"
    "    a write into FILE itself failed and so did putting its old bytes back (rare;\n"
    "    --backup keeps a copy for that case).\n"
    "\n"
    "Examples:\n"
    "  moneypatch -n 500 slot1.sav       list where 500 is, change nothing\n"
    "  moneypatch -b 500 slot1.sav       then replace every 500, keep slot1.sav.bak\n"
    "  moneypatch -n 0x1F4 slot1.sav     the same look, the amount in hexadecimal\n"
#ifdef _WIN32
    "  copy slot1.sav slot1-copy.sav     then spend 150 in the game, save again\n"
#else
    "  cp slot1.sav slot1-copy.sav       then spend 150 in the game, save again\n"
#endif
    "  moneypatch -n --was 500 --in slot1-copy.sav 350 slot1.sav\n"
    "                                    list only where 500 became 350\n"
    "  moneypatch -b --was 500 --in slot1-copy.sav 350 slot1.sav\n"
    "                                    replace only there, keep slot1.sav.bak\n";

const char* const VersionText =
    "moneypatch (Bramblecourt money patcher) " MONEYPATCH_VERSION "\n"
    "Copyright (C) " MONEYPATCH_COPYRIGHT_YEAR " Bramblecourt money patcher contributors\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

const char* const UsageHint = "Usage: moneypatch [OPTION]... AMOUNT FILE\n"
#ifdef _WIN32
                              // cmd passes single quotes on as part of the command.
                              "Try moneypatch --help for more information.\n";
#else
                              "Try 'moneypatch --help' for more information.\n";
#endif

} // namespace moneypatch::cli
