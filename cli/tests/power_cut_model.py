"""A model of the file system a trace is replayed in, and the states a power cut can leave it in."""
import dataclasses
import itertools
import os
import random
import re

from power_cut_setting import *  # noqa: F401,F403
from power_cut_trace import *  # noqa: F401,F403

# ---- the model ----------------------------------------------------------------------------

class Inode:
    def __init__(self, content=b"", mode=0o600, owner=(0, 0), original=False):
        self.durable, self.pending = bytes(content), []
        self.mode, self.owner, self.original = mode, owner, original

    def write(self, at, data):
        # One piece for each 4 KiB block: a power cut may keep some blocks of a write only.
        while data:
            room = BLOCK - at % BLOCK
            self.pending.append(("write", at, data[:room]))
            at, data = at + room, data[room:]

    def resize(self, size):
        self.pending.append(("size", size, b""))

    def content(self, kept=None):
        data = bytearray(self.durable)
        for i, (kind, at, piece) in enumerate(self.pending):
            if kept is None or i in kept:
                data.extend(bytes(max(0, at - len(data))))
                if kind == "size":
                    del data[at:]
                else:
                    data[at:at + len(piece)] = piece
        return bytes(data)

    def sync(self):
        self.durable, self.pending = self.content(), []


@dataclasses.dataclass(frozen=True)
class Folder:
    mode: int
    owner: tuple


@dataclasses.dataclass(frozen=True)
class State:
    # (folder, name, ("folder", mode, owner) or ("file", number)), sorted; and each file's
    # (bytes, mode, owner, whether it is the save's own inode) by number.
    entries: tuple
    files: tuple


def apply_op(names, op):
    """One change to folders. A change in a folder, or of a name, that is not there is lost
    with whatever made it."""
    kind, folder, name = op[:3]
    if folder not in names:
        return
    if kind == "link":
        names[folder][name] = op[3]
        if isinstance(op[3], Folder):
            names[os.path.join(folder, name)] = {}
    elif kind == "unlink":
        if isinstance(names[folder].pop(name, None), Folder):
            names.pop(os.path.join(folder, name), None)
    elif kind == "rename" and op[3] in names and name in names[folder]:
        new_folder, new, exchange = op[3:]
        if not exchange:
            names[new_folder][new] = names[folder].pop(name)
        elif new in names[new_folder]:
            names[folder][name], names[new_folder][new] = (names[new_folder][new],
                                                           names[folder][name])


def choose(items):
    """Every subset of `items`, or a fixed sample where there are too many; and whether
    sampled."""
    if len(items) <= MOST_CHOICES:
        return [c for k in range(len(items) + 1) for c in itertools.combinations(items, k)], False
    rng = random.Random(len(items))
    return [tuple(items), ()] + [tuple(i for i in items if rng.random() < 0.5)
                                 for _ in range(SAMPLES)], True


def snapshot(names, contents):
    numbers, entries, files = {}, [], []
    for folder in sorted(names):
        for name, node in sorted(names[folder].items()):
            if isinstance(node, Folder):
                entries.append((folder, name, ("folder", node.mode, node.owner)))
                continue
            if id(node) not in numbers:
                numbers[id(node)] = len(files)
                files.append((contents[id(node)], node.mode, node.owner, node.original))
            entries.append((folder, name, ("file", numbers[id(node)])))
    return State(tuple(entries), tuple(files))


class FileSystem:
    """The replay of a trace over the folders `start` (folder -> {name: Inode or Folder}, all
    on the disk), and what of it a power cut could leave."""

    def __init__(self, start, user, cwd):
        self.start = start
        self.now = {folder: dict(entries) for folder, entries in start.items()}
        self.ops, self.forced = [], set()   # folder changes in program order; those synced
        self.fds, self.positions = {}, {}
        self.user, self.cwd, self.umask = user, cwd, os.umask(os.umask(0))
        self.capped = False

    def where(self, folder, name):
        path = os.path.normpath(os.path.join(folder or self.cwd, name))
        return os.path.dirname(path), os.path.basename(path), path

    def node(self, folder, name):
        parent, base, _ = self.where(folder, name)
        return self.now.get(parent, {}).get(base)

    def inode(self, token):
        node = self.fds.get(fd_of(token)[0])
        return node if isinstance(node, Inode) else None

    def log(self, kind, folder, name, *rest):
        parent, base, _ = self.where(folder, name)
        if parent in self.now:
            self.ops.append((kind, parent, base, *rest))
            apply_op(self.now, self.ops[-1])

    def apply(self, call):
        if call.ret < 0:
            return
        a, name, fd = call.args, call.name, fd_of(call.args[0])[0] if call.args else None
        if name == "openat":
            self.open(call.ret, fd_of(a[0])[1], path_of(a[1]), set(a[2].split("|")),
                      number_of(a[3]) if len(a) > 3 else 0)
        elif name == "close":
            self.fds.pop(fd, None)
        elif name == "fcntl" and a[1] in ("F_DUPFD", "F_DUPFD_CLOEXEC"):
            self.fds[call.ret], self.positions[call.ret] = self.fds.get(fd), self.positions.get(fd)
        elif name == "lseek":
            self.positions[fd] = call.ret
        elif name in ("write", "pwrite64"):
            self.write(a[0], text_of(a[1])[:call.ret], number_of(a[3]) if len(a) > 3 else None)
        elif name in ("writev", "pwritev", "pwritev2"):
            pieces = re.findall(r'iov_base=("(?:\\x[0-9a-f]{2})*")', a[1])
            self.write(a[0], b"".join(map(text_of, pieces))[:call.ret],
                       number_of(a[3]) if len(a) > 3 else None)
        elif name == "pread64" and self.inode(a[0]):
            # The replay holds only while the model's bytes are the ones the program reads.
            at = number_of(a[3])
            if self.inode(a[0]).content()[at:at + call.ret] != text_of(a[1]):
                raise ValueError("the model's bytes are not what the save read: " +
                                 readable(call.line))
        elif name == "ftruncate" and self.inode(a[0]):
            self.inode(a[0]).resize(number_of(a[1]))
        elif name == "copy_file_range":
            def offset(token, fd):  # NULL: the descriptor's own position, which then moves
                if token != "NULL":
                    return int(re.match(r"\[(\d+)", token).group(1))
                self.positions[fd] = (self.positions.get(fd) or 0) + call.ret
                return self.positions[fd] - call.ret
            start, source = offset(a[1], fd), self.inode(a[0])
            self.write(a[2], source.content()[start:start + call.ret] if source else b"",
                       offset(a[3], fd_of(a[2])[0]))
        elif name == "ioctl" and a[1] == "FICLONE" and self.inode(a[0]) and self.inode(a[2]):
            # A clone, taken as a copy of the whole file.
            self.inode(a[0]).resize(0)
            self.inode(a[0]).write(0, self.inode(a[2]).content())
        elif name in ("fsync", "fdatasync") and self.inode(a[0]):
            self.inode(a[0]).sync()
        elif name in ("fsync", "fdatasync") and fd in self.fds:
            self.forced |= {i for i, op in enumerate(self.ops)
                            if self.fds[fd] in (op[1], op[3] if op[0] == "rename" else None)}
        elif name == "linkat":
            self.link(a)
        elif name in ("renameat", "renameat2"):
            new_parent, new_base, _ = self.where(fd_of(a[2])[1], path_of(a[3]))
            self.log("rename", fd_of(a[0])[1], path_of(a[1]), new_parent, new_base,
                     len(a) > 4 and "RENAME_EXCHANGE" in a[4])
        elif name == "unlinkat":
            self.log("unlink", fd_of(a[0])[1], path_of(a[1]))
        elif name in ("mkdir", "mkdirat"):
            folder, path, mode = ((None, a[0], a[1]) if name == "mkdir"
                                  else (fd_of(a[0])[1], a[1], a[2]))
            self.log("link", folder, path_of(path),
                     Folder(number_of(mode) & ~self.umask, self.user))
        elif name == "fchmod" and self.inode(a[0]):
            self.inode(a[0]).mode = number_of(a[1])
        elif name == "fchown" and self.inode(a[0]):
            node, uid, gid = self.inode(a[0]), number_of(a[1]), number_of(a[2])
            node.owner = (node.owner[0] if uid == -1 else uid, node.owner[1] if gid == -1 else gid)
        elif name in REFUSED.replace("?", "").split(",") and self.touches_folders(call):
            raise ValueError("a call the model does not follow: " + readable(call.line))

    def touches_folders(self, call):
        paths = [fd_of(t)[1] for t in call.args] + [self.where(None, path_of(t))[2]
                                                    for t in call.args if t.startswith('"')]
        return call.name in ("sync", "syncfs") or any(
            p and any(p == f or p.startswith(f + "/") for f in self.start) for p in paths)

    def open(self, fd, folder, name, flags, mode):
        parent, base, path = self.where(folder, name)
        self.fds.pop(fd, None)
        self.positions[fd] = 0
        if "O_TMPFILE" in flags:
            if path in self.now:
                self.fds[fd] = Inode(mode=mode & ~self.umask, owner=self.user)
        elif path in self.now:
            self.fds[fd] = path         # a folder, named by its path
        elif parent in self.now:
            node = self.now[parent].get(base)
            if node is None:
                if "O_CREAT" not in flags:
                    raise ValueError("the save opened a name the model does not have: " + path)
                node = Inode(mode=mode & ~self.umask, owner=self.user)
                self.log("link", parent, base, node)
            if "O_TRUNC" in flags:
                node.resize(0)
            self.fds[fd] = node

    def write(self, token, data, at=None):
        node, fd = self.inode(token), fd_of(token)[0]
        if node and at is None:
            at = self.positions.get(fd) or 0
            self.positions[fd] = at + len(data)
        if node:
            node.write(at, data)

    def link(self, a):
        old, flags = path_of(a[1]), a[4]
        by_fd = re.fullmatch(r"/proc/(?:self|\d+)/fd/(\d+)", old)
        if "AT_EMPTY_PATH" in flags and old == "":
            source = self.inode(a[0])
        elif by_fd and "AT_SYMLINK_FOLLOW" in flags:
            source = self.fds.get(int(by_fd.group(1)))
        else:
            source = self.node(fd_of(a[0])[1], old)
        if isinstance(source, Inode):
            self.log("link", fd_of(a[2])[1], path_of(a[3]), source)

    def crash_states(self, model):
        if model == "ordered":
            kept_ops = [range(k) for k in range(max(self.forced, default=-1) + 1,
                                                 len(self.ops) + 1)]
        else:
            subsets, capped = choose([i for i in range(len(self.ops)) if i not in self.forced])
            self.capped |= capped
            kept_ops = [sorted(self.forced | set(s)) for s in subsets]
        for kept in kept_ops:
            lost = [op for i, op in enumerate(self.ops) if i not in kept]
            names = {folder: dict(entries) for folder, entries in self.start.items()}
            for i in kept:
                apply_op(names, self.ops[i])
            nodes = list({id(n): n for f in sorted(names) for _, n in sorted(names[f].items())
                          if isinstance(n, Inode)}.values())
            subsets, capped = choose([(id(n), i) for n in nodes for i in range(len(n.pending))])
            self.capped |= capped
            for subset in subsets:
                yield snapshot(names, {id(n): n.content({i for k, i in subset if k == id(n)})
                                       for n in nodes}), lost
