"""sondrix-host against a gauge played by this test on a pseudo-terminal, so that it can meet
replies that the program never sends: busy, a bad check sum, garbage, silence. Exit statuses,
what it prints, and a poll ended by Ctrl+C."""

import fcntl
import os
import queue
import select
import signal
import struct
import subprocess
import termios
import threading
import time
import tty
import unittest

from e2e_hosts import HOST_TOOL, frame, host_tool
from e2e_processes import spawn, stop, wait_for

VERSION = os.environ.get("SONDRIX_VERSION", "")


class FakeGauge:
    """Answers each request (a text up to its CR) with answer(request), or not at all when that
    gives None."""

    def __init__(self, answer):
        self.answer = answer
        self.requests = []
        self._master, self._slave = os.openpty()
        tty.setraw(self._slave)
        self.path = os.ttyname(self._slave)
        self._stop_read, self._stop_write = os.pipe()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        pending = b""
        while True:
            ready, _, _ = select.select([self._master, self._stop_read], [], [])
            if self._stop_read in ready:
                return
            try:
                pending += os.read(self._master, 1024)
            except OSError:
                continue
            while b"\r" in pending:
                request, pending = pending.split(b"\r", 1)
                text = request.decode("latin-1")
                self.requests.append(text)
                reply = self.answer(text)
                if reply is not None:
                    os.write(self._master, reply.encode("latin-1"))

    def close(self):
        os.write(self._stop_write, b"x")
        self._thread.join(5)
        for fd in (self._master, self._slave, self._stop_read, self._stop_write):
            os.close(fd)


class ExitStatuses(unittest.TestCase):
    def gauge(self, answer):
        gauge = FakeGauge(answer)
        self.addCleanup(gauge.close)
        return gauge

    def test_each_kind_of_reply_has_its_exit_status(self):
        cases = [
            ("good", frame("@000C020007"), 0, "state=idle"),
            ("busy", frame("@000C028403"), 1, "state=busy"),
            ("silence", None, 2, "<- no reply within 300 ms"),
            ("bad FCS", "@000C02000737*\r", 3, "BAD FCS, expected 36, received 37"),
            ("garbage", "hello*\r", 4, "not a HostLink frame"),
            ("short data", frame("@000C0100"), 4, "(data too short)"),
        ]
        for name, reply, status, shown in cases:
            with self.subTest(name):
                gauge = self.gauge(lambda _, reply=reply: reply)
                result = host_tool(gauge.path, "status", 0, timeout_ms=300)
                self.assertEqual(result.status, status, result)
                self.assertIn(shown, result.out)
                self.assertEqual(gauge.requests, ["@000C0033*"])

    def test_a_frame_that_answers_something_else_is_skipped(self):
        # The program's reply to its own start-up request may still be on the line when a host
        # asks its first question; a late reply to an earlier request may be too.
        stale = frame("@0083029100")
        for name, reply, status in [
            ("then the reply", stale + frame("@000C020007"), 0),
            ("then busy", frame("@010C020007") + frame("@000C028403"), 1),
            ("and nothing", stale, 2),
        ]:
            with self.subTest(name):
                gauge = self.gauge(lambda _, reply=reply: reply)
                result = host_tool(gauge.path, "status", 0, timeout_ms=300)
                self.assertEqual(result.status, status, result)
                self.assertRegex(result.out, r"\(not the reply to this request; skipped\)\n")

    def test_the_wait_for_a_reply_is_bounded_by_the_timeout(self):
        gauge = self.gauge(lambda _: None)
        start = time.monotonic()
        self.assertEqual(host_tool(gauge.path, "level", 3, timeout_ms=400).status, 2)
        self.assertGreaterEqual(time.monotonic() - start, 0.4)
        self.assertLess(time.monotonic() - start, 3)

    def test_a_request_built_from_words(self):
        gauge = self.gauge(lambda _: frame("@0183020100"))
        result = host_tool(gauge.path, "write", 1, "0x01", 500)
        self.assertEqual((result.status, result.fields.get("written")), (0, "0x01"), result)
        self.assertEqual(gauge.requests, ["@0183030101F43B*"])

    def test_usage_and_device_errors(self):
        gauge = self.gauge(lambda _: None)
        for words, status, shown in [
            ([gauge.path, "bogus", 0], 64, "unknown command: bogus"),
            ([gauge.path, "thermometer", 0], 64, "thermometer: this command takes a parameter"),
            ([gauge.path, "write", 0, "0x81", "1234"], 64, "a sensor ID is 16 hex digits"),
            (["/nonexistent/tty"], 64, "a device and a command are needed"),
            # The whole line is read before the device is opened.
            (["/nonexistent/tty", "bogus", 0], 64, "unknown command: bogus"),
            (["--bogus", gauge.path, "status", 0], 64, "unknown option --bogus"),
            (["-x", gauge.path, "status", 0], 64, "unknown option -x"),
            (["--timeout", "soon", gauge.path, "status", 0], 64, "--timeout takes milliseconds"),
            (["/nonexistent/tty", "status", 0], 69, "cannot open /nonexistent/tty"),
            (["/dev/null", "status", 0], 69, "is not a serial line"),
        ]:
            with self.subTest(" ".join(map(str, words))):
                completed = subprocess.run([HOST_TOOL] + [str(w) for w in words],
                                           capture_output=True, text=True, timeout=10)
                self.assertEqual(completed.returncode, status, completed)
                self.assertIn(shown, completed.stderr)
        self.assertEqual(gauge.requests, [])


TIOCGEXCL = 0x80045440  # _IOR('T', 0x40, int); Python's termios lacks it


def exclusive(path):
    """Whether the terminal at path is in exclusive mode (TIOCEXCL)."""
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return struct.unpack("i", fcntl.ioctl(fd, TIOCGEXCL, b"\0" * 4))[0] != 0
    finally:
        os.close(fd)


class DeviceInUse(unittest.TestCase):
    """The tool holds its device as serial tools do, so that a second reader cannot take its
    replies."""

    def test_a_second_tool_on_the_same_device_is_refused(self):
        answering = threading.Event()
        gauge = FakeGauge(lambda _: frame("@000C020007") if answering.is_set() else None)
        self.addCleanup(gauge.close)
        first = spawn([HOST_TOOL, "--timeout", "10000", gauge.path, "status", "0"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                      stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: stop(first, signal.SIGKILL) if first.poll() is None else None)
        wait_for(lambda: gauge.requests, 5, "the first tool's request")
        self.assertTrue(exclusive(gauge.path))

        answering.set()
        second = subprocess.run([HOST_TOOL, gauge.path, "status", "0"], capture_output=True,
                                text=True, timeout=10, stdin=subprocess.DEVNULL)
        self.assertEqual(second.returncode, 69, second)
        self.assertEqual(second.stderr, "sondrix-host: %s is in use by another program; end "
                         "that one first\n" % gauge.path)
        self.assertEqual(second.stdout, "")
        self.assertEqual(gauge.requests, ["@000C0033*"])

        # Ctrl+C ends the first one's wait; it lets the device go, TIOCEXCL included, which a
        # pty would otherwise keep.
        self.assertEqual(stop(first, signal.SIGINT, group=False), 2)
        self.assertFalse(exclusive(gauge.path))
        self.assertEqual(host_tool(gauge.path, "status", 0).status, 0)

    def test_a_device_that_another_program_holds_is_refused(self):
        gauge = FakeGauge(lambda _: frame("@000C020007"))
        self.addCleanup(gauge.close)
        for name, take in [("flock", lambda fd: fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)),
                           ("TIOCEXCL", lambda fd: fcntl.ioctl(fd, termios.TIOCEXCL))]:
            with self.subTest(name):
                fd = os.open(gauge.path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
                take(fd)
                result = host_tool(gauge.path, "status", 0)
                self.assertEqual(result.status, 69, result)
                self.assertIn("is in use by another program", result.err)
                fcntl.ioctl(fd, termios.TIOCNXCL)
                os.close(fd)
                self.assertEqual(host_tool(gauge.path, "status", 0).status, 0)
        self.assertEqual(gauge.requests, ["@000C0033*"] * 2)


class HelpAndVersion(unittest.TestCase):
    def test_help_and_version_go_to_stdout(self):
        for option, shown in [("--help", "usage: sondrix-host [OPTIONS] DEVICE COMMAND UNIT"),
                              ("-h", "usage: sondrix-host [OPTIONS] DEVICE COMMAND UNIT"),
                              ("--version", "sondrix-host %s\n" % VERSION)]:
            with self.subTest(option):
                # A device named after it is never opened.
                completed = subprocess.run([HOST_TOOL, option, "/nonexistent/tty", "status", "0"],
                                           capture_output=True, text=True, timeout=10)
                self.assertEqual((completed.returncode, completed.stderr), (0, ""))
                self.assertTrue(completed.stdout.startswith(shown), completed.stdout)
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$")


class PollUntilCtrlC(unittest.TestCase):
    def test_ctrl_c_ends_a_poll_with_its_counts_and_latencies(self):
        # Unit 0 answers, unit 1 does not.
        gauge = FakeGauge(lambda r: frame("@00040405DF0500") if r.startswith("@00") else None)
        self.addCleanup(gauge.close)
        tool = spawn([HOST_TOOL, "--timeout", "150", gauge.path, "poll", "--every", "100",
                      "0-1", "level"], stdout=subprocess.PIPE, text=True,
                     stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: stop(tool, signal.SIGKILL) if tool.poll() is None else None)
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(l) for l in tool.stdout], daemon=True).start()

        seen = []
        deadline = time.monotonic() + 10
        while len(seen) < 4:
            seen.append(lines.get(timeout=max(0.1, deadline - time.monotonic())))
        tool.send_signal(signal.SIGINT)
        self.assertEqual(tool.wait(5), 2)  # not every request got a good reply
        while True:
            try:
                seen.append(lines.get(timeout=2))
            except queue.Empty:
                break
            if seen[-1].startswith("requests "):
                break

        summary = seen[-1]
        replies = seen[:-1]
        good = sum("unit 00 level (0x04): level=1503.5 mm" in line for line in replies)
        silent = sum("no reply to @01040045*\\r" in line for line in replies)
        self.assertEqual(good + silent, len(replies), seen)
        self.assertGreaterEqual(min(good, silent), 2, seen)
        self.assertRegex(summary, r"^requests %d, good %d, busy 0, no reply %d, bad FCS 0, "
                         r"garbled 0; latency ms min [0-9.]+ p50 [0-9.]+ p99 [0-9.]+ "
                         r"max [0-9.]+$" % (len(replies), good, silent))
        # A request whose wait Ctrl+C cut short is sent but not counted.
        self.assertIn(len(gauge.requests), (len(replies), len(replies) + 1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
