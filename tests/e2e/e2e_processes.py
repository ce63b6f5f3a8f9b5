"""Processes for the process-level tests: every one started here runs in a session (and so a
process group) of its own and is killed when the test program ends, however it ends. Every wait
is bounded.
"""

import atexit
import os
import queue
import re
import signal
import subprocess
import sys
import threading
import time

_started = []


def kill_group(process):
    """Kills whatever is left of the process group of a process started here: the process
    itself, and what it started, which may outlive it."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        pass


def _kill_leftovers():
    for process in _started:
        kill_group(process)


atexit.register(_kill_leftovers)
# A SIGTERM from the test runner ends this program through atexit, which takes its children
# along.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))


def spawn(args, **kwargs):
    """Starts a process in a session (and so a process group) of its own."""
    process = subprocess.Popen(args, start_new_session=True, **kwargs)
    _started.append(process)
    return process


def stop(process, sig=signal.SIGTERM, timeout=10, group=True):
    """Sends sig and waits for the end; kills the group when it does not end in time. Returns
    the exit status (negative: the signal that killed it)."""
    if process.poll() is None:
        try:
            if group:
                os.killpg(process.pid, sig)
            else:
                process.send_signal(sig)
        except ProcessLookupError:
            pass
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(5)
        raise AssertionError("%s did not end within %s s of signal %d" % (process.args, timeout, sig))


def wait_for(condition, timeout, what, period=0.02):
    """Polls condition until it yields something true and returns that; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited %.1f s for %s" % (timeout, what))
        time.sleep(period)


def group_members(pgid):
    """Pids of the live processes whose process group is pgid."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The name in parentheses may hold blanks; the fields after it do not.
        fields = stat[stat.rindex(")") + 2:].split()
        if fields[0] != "Z" and int(fields[2]) == pgid:
            members.append(int(entry))
    return members


def closes_on_signals(pgid):
    """Whether a program of the group catches SIGINT and SIGTERM, that is, has got far enough
    into its start to close, and save, on them."""
    wanted = (1 << (signal.SIGINT - 1)) | (1 << (signal.SIGTERM - 1))
    for pid in group_members(pgid):
        try:
            with open("/proc/%d/comm" % pid) as f:
                if f.read().strip() != "sondrix":
                    continue
            with open("/proc/%d/status" % pid) as f:
                caught = next(int(line.split()[1], 16) for line in f
                              if line.startswith("SigCgt:"))
        except (OSError, StopIteration):
            continue
        if caught & wanted == wanted:
            return True
    return False


def display_less_environment(**extra):
    """The environment of a terminal with no display; the program is left to notice that."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE"):
        env.pop(name, None)
    env["LC_ALL"] = "C.UTF-8"
    env.update(extra)
    return env


class Command:
    """A command (run.sh, the installed launcher) in a session of its own, as a terminal would
    run it in a process group of its own, its output read line by line."""

    def __init__(self, args, cwd, env=None):
        self.process = spawn(args, cwd=cwd, env=env or display_less_environment(),
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        self.output = []
        self._lines = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line.rstrip("\n"))

    def wait_line(self, pattern, timeout=10):
        """The match of the first line (from here on) that matches pattern."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                line = self._lines.get(timeout=max(0.01, left))
            except queue.Empty:
                raise AssertionError("no line like %r within %s s; output so far:\n%s"
                                     % (pattern, timeout, self.text()))
            self.output.append(line)
            match = re.search(pattern, line)
            if match:
                return match

    def text(self):
        """Everything printed so far."""
        while True:
            try:
                self.output.append(self._lines.get_nowait())
            except queue.Empty:
                return "\n".join(self.output)

    def ended(self, timeout=10):
        """Waits for the end; returns the exit status, and the pids of whatever the command
        started that still lives in its process group."""
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("did not end within %s s:\n%s" % (timeout, self.text()))
        return status, group_members(self.process.pid)

    def close(self):
        kill_group(self.process)
        self._reader.join(5)
        if not self._reader.is_alive():
            self.process.stdout.close()
