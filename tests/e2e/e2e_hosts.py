"""HostLink frames, and two independent hosts: pyserial, which sends and checks whole frames
built here, and the sondrix-host tool, whose decoded output is read back.
"""

import os
import re
import subprocess
import time

HOST_TOOL = os.environ.get("SONDRIX_HOST_BINARY", "")


def fcs(text):
    value = 0
    for byte in text.encode("latin-1"):
        value ^= byte
    return value


def frame(body):
    """A complete frame from its body: the body, its FCS, "*" and CR."""
    return "%s%02X*\r" % (body, fcs(body))


def hex_text(text):
    return "".join("%02X" % b for b in text.encode("latin-1"))


def status_reply(unit):
    return frame("@%02X0C020007" % unit)


def busy_reply(unit):
    return frame("@%02X0C028403" % unit)


STARTUP_REPLY = frame("@0083029100")


class PyHost:
    """A host built on pyserial, independent of the program's own codec."""

    def __init__(self, path):
        import serial  # Debian's python3-serial, for /usr/bin/python3

        self.port = serial.Serial(path, 9600, bytesize=8, parity="N", stopbits=1, timeout=0)
        self._pending = b""

    def close(self):
        self.port.close()

    def send(self, text):
        self.port.reset_input_buffer()
        self._pending = b""
        self.port.write(text.encode("latin-1"))
        self.port.flush()

    def read_frame(self, timeout):
        """The next frame (up to the CR after its "*"), or what arrived when timeout ran out."""
        deadline = time.monotonic() + timeout
        while True:
            star = self._pending.find(b"*")
            end = self._pending.find(b"\r", star) if star >= 0 else -1
            if end >= 0:
                got, self._pending = self._pending[:end + 1], self._pending[end + 1:]
                return got.decode("latin-1")
            left = deadline - time.monotonic()
            if left <= 0:
                got, self._pending = self._pending, b""
                return got.decode("latin-1")
            self.port.timeout = left
            self._pending += self.port.read(max(1, self.port.in_waiting))

    def ask(self, request, timeout=3.0):
        self.send(request)
        return self.read_frame(timeout)

    def silent(self, seconds=0.3):
        """Whether nothing at all arrives within seconds."""
        return self.read_frame(seconds) == ""

    def wait_idle(self, unit=0, timeout=8.0):
        """Asks for the status until the measurement is over; returns the seconds it took."""
        start = time.monotonic()
        while True:
            reply = self.ask(frame("@%02X0C00" % unit))
            if reply == status_reply(unit):
                return time.monotonic() - start
            if reply != busy_reply(unit):
                raise AssertionError("status reply %r" % reply)
            if time.monotonic() - start > timeout:
                raise AssertionError("still busy after %.1f s" % timeout)
            time.sleep(0.02)


class ToolResult:
    """One run of sondrix-host: exit status, output, and the decoded fields of the reply."""

    def __init__(self, completed):
        self.status = completed.returncode
        self.out = completed.stdout
        self.err = completed.stderr
        self.fields = {}
        # "   unit 00 level (0x04): level=1503.5 mm, ..." follows the reply line.
        match = re.search(r"^   unit [0-9A-F]{2} \S+ \(0x[0-9A-F]{2}\): (.*)$", self.out, re.M)
        if match:
            for field in match.group(1).split(", "):
                name, _, value = field.partition("=")
                self.fields[name] = value

    def reply(self):
        match = re.search(r"^<- (\S+)", self.out, re.M)
        return match.group(1) if match else ""

    def __repr__(self):
        return "exit %d\n%s%s" % (self.status, self.out, self.err)


def host_tool(device, *words, timeout_ms=2000, tool=None):
    completed = subprocess.run([tool or HOST_TOOL, "--timeout", str(timeout_ms), device]
                               + [str(w) for w in words],
                               capture_output=True, text=True, timeout=30,
                               stdin=subprocess.DEVNULL)
    return ToolResult(completed)


def tool_wait_idle(device, unit=0, timeout=10.0, tool=None):
    """Runs `sondrix-host DEVICE status UNIT` until it exits with 0 (idle) rather than 1
    (busy) or 2 (no reply: the program may still be starting, and it drops what came before
    it opened the port); returns the seconds it took."""
    start = time.monotonic()
    while True:
        result = host_tool(device, "status", unit, tool=tool, timeout_ms=500)
        if result.status == 0:
            return time.monotonic() - start
        if result.status not in (1, 2) or time.monotonic() - start > timeout:
            raise AssertionError("not idle after %.1f s: %r" % (timeout, result))
        time.sleep(0.02)
