#!/usr/bin/env python3
"""Power cuts during a save, found from the save's own system calls.

Each scenario runs the real moneypatch on a small save under strace, replays the trace in a
model of the file system (files as inodes holding bytes, folders as names, descriptors), and
lists every state a power cut could leave on the disk after each call, under two models:
  ordered   like ext4 with data=ordered: changes to folders reach the disk in program order (any
            prefix of those since the folder's last fsync); each write to a file not yet synced
            reaches it or not, 4 KiB block by block; fsync of a file makes its bytes durable,
            fsync of a folder its names.
  stricter  as ordered, but each unsynced change to a folder reaches the disk or not on its own
            (a change of a name is lost with the one that made the name, and whatever is in a
            folder is lost with the folder's own name).
Each distinct state is made real in the scenario's folders, the next run (moneypatch -n) goes
over it as the scenario's user, and the save must then be wholly the original or wholly the
patched file, a backup whole, and no journal or new file left. The same check runs on two
broken savers made from the trace of a save with a second link (no journal; a journal never
synced): it must find torn saves there, or it could not find them anywhere.
usage: power-cut-states.py MONEYPATCH   (exit 0 passed, 1 failed, 77 skipped)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from power_cut_setting import *  # noqa: E402,F401,F403
from power_cut_trace import *  # noqa: E402,F401,F403
from power_cut_model import *  # noqa: E402,F401,F403
from power_cut_scenarios import *  # noqa: E402,F401,F403


# ---- the broken savers --------------------------------------------------------------------

def journal_calls(calls):
    """The calls on the journal's descriptor or name; and those that make it durable, its
    sync and the sync of the folder it is named in."""
    opened = {}
    for i, call in enumerate(calls):
        if call.ret >= 0 and (call.name == "openat" or call.name == "fcntl" and
                              call.args[1] in ("F_DUPFD", "F_DUPFD_CLOEXEC")):
            opened[call.ret] = i
        if call.name != "linkat" or call.ret != 0 or \
                not path_of(call.args[3]).endswith(JOURNAL_ENDINGS):
            continue
        fd = int(path_of(call.args[1]).rsplit("/", 1)[1]) if call.args[1] != '""' \
            else fd_of(call.args[0])[0]
        name, folder = os.path.basename(path_of(call.args[3])), fd_of(call.args[2])[1]
        on_fd = {opened[fd]}
        for j in range(opened[fd] + 1, len(calls)):
            if calls[j].args and fd_of(calls[j].args[0])[0] == fd:
                on_fd.add(j)
                if calls[j].name == "close":
                    break
        named = {j for j, c in enumerate(calls)
                 if any(t.startswith('"') and path_of(t).endswith(name) for t in c.args)}
        syncs = {j for j in on_fd if calls[j].name in ("fsync", "fdatasync")}
        syncs |= set([next(j for j in range(i + 1, len(calls)) if calls[j].name in
                           ("fsync", "fdatasync") and fd_of(calls[j].args[0])[1] == folder)])
        return on_fd | named, syncs
    raise ValueError("the trace names no journal")


def broken_savers(calls):
    journal, syncs = journal_calls(calls)
    return [("saver without the journal", [c for i, c in enumerate(calls) if i not in journal]),
            ("saver that does not sync the journal",
             [c for i, c in enumerate(calls) if i not in syncs])]


# ---- running it all -----------------------------------------------------------------------

def replay(calls, setup):
    """For each model, every distinct state a power cut could leave, with the number of calls
    made before it first could; and whether any choices were sampled."""
    fs = FileSystem(setup.start(), setup.s.user, setup.game)
    found = {"ordered": {}, "stricter": {}}
    for i, call in enumerate([None] + calls):
        if call:
            fs.apply(call)
        for model, states in found.items():
            for state, lost in fs.crash_states(model):
                states.setdefault(state, (i, lost))
    return found, fs.capped


def check_all(title, calls, setup, results, broken=False):
    """Checks every state of the trace; whether that came out as it must: nothing wrong for
    the real save, torn saves under both models for a broken saver."""
    found, capped = replay(calls, setup)
    ok = True
    for model, states in found.items():
        failures, put_back, tmp_left = [], 0, 0
        for state, (after, lost) in states.items():
            if state not in results:
                results[state] = setup.check(state)
            problems, torn, restored, tmp = results[state]
            put_back, tmp_left = put_back + restored, tmp_left + tmp
            if problems and (torn or not broken):
                failures.append((after, lost, state, problems))
        print("%s, %s: %d states checked, %d %s; %d put back by the next run, %d with a new "
              "file the next save removed%s" % (
                  title, model, len(states), len(failures), "torn" if broken else "failed",
                  put_back, tmp_left, " (some choices sampled, not all tried)" if capped else ""))
        for after, lost, state, problems in failures[:1 if broken else 3]:
            print("    a power cut after: %s\n    unsynced folder changes lost: %s\n    left:\n%s"
                  "\n    then: %s" % (
                      readable(calls[after - 1].line.split(None, 1)[1])[:160] if after
                      else "nothing yet", ", ".join(map(setup.describe_op, lost)) or "none",
                      setup.describe_state(state), "; ".join(problems)))
        ok &= bool(failures) == broken
    if broken:
        print("    " + ("the check finds torn saves here, as it must" if ok else
                        "FAILED: the check found no torn save of a saver that tears saves"))
    return ok


def run_scenario(scenario, moneypatch):
    """Whether the scenario passed; None when it cannot run here."""
    if scenario.user != (0, 0) and os.geteuid() != 0:
        print("%s: SKIPPED, needs root to run the save as another user" % scenario.name)
        return None
    base = tempfile.mkdtemp(prefix="power-cut-")
    setup = Setup(scenario, base, moneypatch)
    try:
        # The folder made immutable here stays so for the save.
        if scenario.immutable and subprocess.run(["chattr", "+i", setup.game],
                                                  capture_output=True).returncode != 0:
            print("%s: SKIPPED, chattr +i is refused here" % scenario.name)
            return None
        calls, why = setup.record()
        if calls is None:
            print("%s: FAILED, %s" % (scenario.name, why))
            return False
        results = {}
        ok = check_all(scenario.name, calls, setup, results)
        if scenario.broken_savers:
            for title, broken in broken_savers(calls):
                ok &= check_all("%s, %s" % (scenario.name, title), broken, setup, results, True)
        return ok
    except (ValueError, RuntimeError) as error:
        # A trace the model cannot follow proves nothing either way.
        print("%s: FAILED, %s" % (scenario.name, error))
        return False
    finally:
        if scenario.immutable:
            subprocess.run(["chattr", "-i", setup.game], capture_output=True)
        shutil.rmtree(base, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if not shutil.which("strace") or subprocess.run(
            ["strace", "-f", "-qq", "-o", "/dev/null", "true"], capture_output=True).returncode:
        # Where the whole suite is meant to run, a missing tool is a failure, not a skip.
        print("%s: strace is missing or cannot trace here" % ("FAILED" if os.environ.get("CI")
                                                                else "SKIPPED"))
        sys.exit(1 if os.environ.get("CI") else 77)
    started = time.monotonic()
    results = [run_scenario(s, os.path.abspath(sys.argv[1])) for s in SCENARIOS]
    print("%d scenarios passed, %d failed, %d skipped, in %.1f s" % (
        results.count(True), results.count(False), results.count(None), time.monotonic() - started))
    sys.exit(1 if False in results else 0)


if __name__ == "__main__":
    main()
