"""The scenarios: real folders, files and users for each way a save can go, and the next run over a state made real."""
import dataclasses
import os
import re
import shutil
import subprocess

from power_cut_setting import *  # noqa: F401,F403
from power_cut_trace import *  # noqa: F401,F403
from power_cut_model import *  # noqa: F401,F403

# ---- the scenarios and their real folders -------------------------------------------------

@dataclasses.dataclass
class Scenario:
    name: str
    into_original: bool         # the way the save must go: into the original, or a new file
    options: tuple = ()
    user: tuple = (0, 0)
    link: bool = False          # a second hard link beside the save
    folder_owner: tuple = (0, 0)
    save_owner: tuple = (0, 0)
    save_mode: int = 0o644
    immutable: bool = False
    broken_savers: bool = False  # also replay the broken savers made from its trace


SCENARIOS = [
    Scenario("new file", False),
    Scenario("new file, backup", False, ("-b",)),
    Scenario("second link", True, link=True, broken_savers=True),
    Scenario("second link, backup", True, ("-b",), link=True),
    Scenario("folder takes no new file", True, user=NOBODY, save_owner=NOBODY),
    Scenario("immutable folder", True, immutable=True),
    Scenario("root's file in the user's folder", True, user=NOBODY, folder_owner=NOBODY,
             save_mode=0o666),
]


def own(path, owner):
    if os.geteuid() == 0:
        os.chown(path, *owner)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class Setup:
    """A scenario's real folders: the save's, the user's state folder, and a name in a folder
    of the test's own that holds the save's inode between states: a journal names the save by
    its inode, so every state is made in these same folders over that same inode."""

    def __init__(self, scenario, base, moneypatch):
        self.s, self.moneypatch, self.base = scenario, moneypatch, base
        self.game, self.home = os.path.join(base, "game"), os.path.join(base, "home")
        self.state_home, self.keeper = os.path.join(self.home, "state"), os.path.join(base, "keep")
        self.save = os.path.join(self.game, "save.dat")
        self.link = os.path.join(self.game, "link.dat")
        self.original = original_save()
        self.patched = patched_save(self.original)
        self.keeps_inode = False
        os.chmod(base, 0o755)
        for folder, owner in ((self.game, scenario.folder_owner), (self.home, scenario.user),
                              (self.state_home, scenario.user)):
            os.mkdir(folder, 0o755)
            own(folder, owner)
        with open(self.save, "wb") as f:
            f.write(self.original)
        os.chmod(self.save, scenario.save_mode)
        own(self.save, scenario.save_owner)
        if scenario.link:
            os.link(self.save, self.link)

    def run(self, args, tracer=()):
        user = [] if self.s.user == (0, 0) else ["setpriv", "--reuid=%d" % self.s.user[0],
                                                 "--regid=%d" % self.s.user[1], "--clear-groups"]
        env = {"PATH": os.environ["PATH"], "HOME": self.home, "XDG_STATE_HOME": self.state_home,
               "LC_ALL": "C", "ASAN_OPTIONS": "detect_leaks=0"}
        return subprocess.run([*tracer, *user, self.moneypatch, *args], cwd=self.game,
                              env=env, capture_output=True, text=True)

    def lock(self, locked):
        if self.s.immutable:
            subprocess.run(["chattr", "+i" if locked else "-i", self.game], check=True)

    def start(self):
        """The folders as the save found them, in the model."""
        inodes, start = {}, {}
        for folder, names in self.before.items():
            start[folder] = {}
            for name, (content, mode, owner, number) in names.items():
                if content is None:
                    start[folder][name] = Folder(mode, owner)
                    continue
                if number not in inodes:
                    inodes[number] = Inode(content, mode, owner, number == self.inode)
                start[folder][name] = inodes[number]
        return start

    def record(self):
        """The save's calls under strace; or None and why it did not go the scenario's way."""
        self.before = {}
        for root in (self.game, self.state_home):
            for folder, subfolders, names in os.walk(root):
                self.before[folder] = {}
                for name in subfolders + names:
                    path, info = os.path.join(folder, name), os.lstat(os.path.join(folder, name))
                    self.before[folder][name] = (None if name in subfolders else read(path),
                                                 info.st_mode & 0o7777, (info.st_uid, info.st_gid),
                                                 info.st_ino)
        self.inode = os.stat(self.save).st_ino
        trace = os.path.join(self.base, "trace")
        done = self.run([*self.s.options, str(AMOUNT), self.save],
                        ["strace", "-f", "-qq", "-xx", "-s", "1000000", "-y", "-e", "signal=none",
                         "-e", "trace=" + MODELLED + "," + REFUSED, "-o", trace, "--"])
        with open(trace) as f:
            calls = parse_trace(f.read())
        journal = any(c.name == "linkat" and c.ret == 0 and path_of(c.args[3]).endswith(
            JOURNAL_ENDINGS) for c in calls)
        into = os.stat(self.save).st_ino == self.inode
        if done.returncode != 0 or read(self.save) != self.patched:
            return None, "the save under strace failed (%d): %s" % (done.returncode, done.stderr)
        if into != self.s.into_original or journal != into:
            return None, "the save went %s, %s a journal" % (
                "into the original" if into else "through a new file",
                "with" if journal else "without")
        if into:
            self.lock(False)
            os.mkdir(self.keeper, 0o700)
            os.link(self.save, os.path.join(self.keeper, "save"))
            self.keeps_inode = True
            self.lock(True)
        return calls, None

    def materialize(self, state):
        self.lock(False)
        for folder in (self.game, self.state_home):
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                shutil.rmtree(path) if os.path.isdir(path) else os.unlink(path)
        made, kept = {}, os.path.join(self.keeper, "save")
        for folder, name, node in state.entries:
            path = os.path.join(folder, name)
            if node[0] == "folder":
                os.mkdir(path, node[1])
                own(path, node[2])
            elif node[1] in made:
                os.link(made[node[1]], path)
            else:
                content, mode, owner, original = state.files[node[1]]
                if original and self.keeps_inode:
                    with open(kept, "r+b") as f:
                        f.write(content)
                        f.truncate(len(content))
                    os.link(kept, path)
                else:
                    with open(path, "wb") as f:
                        f.write(content)
                    os.chmod(path, mode)
                    own(path, owner)
                made[node[1]] = path
        if self.keeps_inode:
            os.unlink(kept)  # the save's links are then the state's own
        self.lock(True)

    def check(self, state):
        """Makes `state` real and runs the next command over it. What is wrong after it, whether
        the save is torn, whether the next run put a cut-off save back, whether a new file was
        left for the next save to remove."""
        self.materialize(state)
        inode = os.stat(self.save).st_ino if os.path.exists(self.save) else None
        done = self.run(["-n", str(AMOUNT), self.save])
        save, backup = read(self.save), read(self.save + ".bak")
        torn = save not in (self.original, self.patched)
        problems = ["the save is " + self.describe(save)] if torn else []
        if not torn and done.returncode != (0 if save == self.original else 1):
            problems.append("the next run ended with %d" % done.returncode)
        if self.s.link and not (os.path.exists(self.link) and
                                os.path.samefile(self.save, self.link)):
            problems.append("the second link is no longer the save")
        if backup not in (None, self.original):
            problems.append("the backup is " + self.describe(backup))
        left, tmp_left = self.left_behind(), False
        # A dry run writes nothing, so a new file named before the cut may still be there;
        # the next save in the folder must take it away.
        if left and all(re.fullmatch(r"\.moneypatch-\d+\.tmp", os.path.basename(p)) for p in left):
            self.run([str(AMOUNT), self.save])
            left, tmp_left = self.left_behind(), True
        problems += ["left behind: " + os.path.relpath(p, self.base) for p in left]
        if problems:
            problems.append("the next run said (%d): %s" % (
                done.returncode, done.stderr.strip().replace("\n", " / ") or "nothing"))
        if self.keeps_inode:
            self.lock(False)
            if inode is None or os.stat(self.save).st_ino != inode:
                raise RuntimeError("the save's inode was lost; later states cannot name it")
            os.link(self.save, os.path.join(self.keeper, "save"))
            self.lock(True)
        return problems, torn, "was cut off; it was put back" in done.stderr, tmp_left

    def left_behind(self):
        allowed = {"save.dat", "save.dat.bak"} | ({"link.dat"} if self.s.link else set())
        left = [os.path.join(self.game, n) for n in os.listdir(self.game) if n not in allowed]
        for folder, subfolders, names in os.walk(self.state_home):
            left += [os.path.join(folder, n) for n in names]
            left += [os.path.join(folder, n) for n in subfolders
                     if n != STATE_FOLDER or folder != self.state_home]
        return sorted(left)

    def describe(self, content):
        if content is None:
            return "gone"
        if content in (self.original, self.patched):
            return "the original" if content == self.original else "the patched save"
        if len(content) != len(self.original):
            return "%d bytes, not the save's %d" % (len(content), len(self.original))
        def places(value):
            return [at for at in OFFSETS if content[at:at + 4] == value.to_bytes(4, "little")]
        split = [at for at in OFFSETS if at not in places(PATCHED) + places(AMOUNT)]
        return "torn: patched at %s, the amount still at %s, split at %s" % (
            places(PATCHED) or "none", places(AMOUNT) or "none", split or "none")

    def describe_op(self, op):
        where = os.path.relpath(os.path.join(op[1], op[2]), self.base)
        if op[0] == "rename":
            return "rename of %s to %s" % (where, os.path.relpath(os.path.join(*op[3:5]),
                                                                  self.base))
        return "%s %s" % ({"unlink": "removal of"}.get(op[0], "folder" if isinstance(
            op[3], Folder) else "name"), where)

    def describe_state(self, state):
        lines = []
        for folder, name, node in state.entries:
            what = "a folder" if node[0] == "folder" else self.describe(state.files[node[1]][0])
            if name.endswith(JOURNAL_ENDINGS):
                what = "a journal of %d bytes" % len(state.files[node[1]][0])
            lines.append("      %s: %s" % (os.path.relpath(os.path.join(folder, name), self.base),
                                           what))
        return "\n".join(lines) or "      nothing"
