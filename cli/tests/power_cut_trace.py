"""The strace of a save read back: each call with its arguments, strings and paths as bytes."""
import dataclasses
import os
import re

from power_cut_setting import *  # noqa: F401,F403

# ---- the trace (strace -xx -y: every string and path as \xHH) -----------------------------

@dataclasses.dataclass
class Call:
    name: str
    args: list
    ret: int
    line: str


def split_args(text):
    args, depth, start, quoted = [], 0, 0, False
    for i, ch in enumerate(text):
        if ch == '"':
            quoted = not quoted
        elif quoted or (ch == ">" and text[i - 1] == "="):  # "[0 => 4096]"
            continue
        elif ch in "[{(<":
            depth += 1
        elif ch in "]})>":
            depth -= 1
        elif ch == "," and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
    return args + [text[start:].strip()] if text.strip() else args


def parse_trace(text):
    calls, unfinished = [], {}
    for line in text.splitlines():
        pid, _, rest = line.strip().partition(" ")
        rest = rest.strip()
        if rest.endswith("<unfinished ...>"):
            unfinished[pid] = rest[:-len("<unfinished ...>")].rstrip()
            continue
        resumed = re.match(r"<\.\.\. \w+ resumed>(.*)", rest)
        rest = unfinished.pop(pid) + resumed.group(1) if resumed else rest
        cut, call = rest.rfind(") = "), re.match(r"(\w+)\(", rest)
        ret = re.match(r"-?\d+", rest[cut + 4:]) if cut >= 0 else None
        if call and ret:
            calls.append(Call(call.group(1), split_args(rest[call.end():cut]), int(ret.group(0)),
                              line))
    return calls


def hex_bytes(text):
    return bytes.fromhex(text.replace("\\x", ""))


def text_of(token):
    # A string strace cut off ('"..."...') would hide bytes the save wrote.
    if not (len(token) >= 2 and token[0] == token[-1] == '"'):
        raise ValueError("not a whole string: " + token[:80])
    return hex_bytes(token[1:-1])


def path_of(token):
    return os.fsdecode(text_of(token))


def fd_of(token):
    """(number, path) of a descriptor argument such as 5<\\x2f...>; the path is None for a
    number strace gave no path."""
    m = re.match(r"(-?\d+|AT_FDCWD)(?:<((?:\\x[0-9a-f]{2})*)>)?", token)
    if not m:
        return None, None
    return (-100 if m.group(1) == "AT_FDCWD" else int(m.group(1)),
            os.fsdecode(hex_bytes(m.group(2))) if m.group(2) is not None else None)


def number_of(token):
    return int(token, 8) if re.fullmatch(r"0[0-7]+", token) else int(token, 0)


def readable(line):
    """A trace line with its strings and paths as text, long ones as their size."""
    def show(m):
        data = hex_bytes(m.group(0))
        return data.decode() if len(data) < 80 and data.isascii() and data.decode().isprintable() \
            else "<%d bytes>" % len(data)
    return re.sub(r"(?:\\x[0-9a-f]{2})+", show, line.strip())
