"""The help documents of help/: their links, the CHM files the build makes of them, and where
they are installed.

usage: check_help.py links | chm | install

Each check prints what it found wrong and exits 1, or exits 0. `chm` exits 77 (skipped) when the
build had no chmcmd and so made no CHM files; it fails when extract_chmLib (Debian package
libchm-bin) is missing, since scripts/deps.sh installs it.
"""

import filecmp
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

SOURCE_DIR = os.environ.get("SONDRIX_SOURCE_DIR", "")
BUILD_DIR = os.environ.get("SONDRIX_BUILD_DIR", "")
CHMCMD = os.environ.get("SONDRIX_CHMCMD", "")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")

# Each document: its folder under help/ and its CHM file.
DOCUMENTS = [("guide", "Sondrix.chm"), ("protocol", "MERVA_prot_HL_r.chm")]
# What a document is made of, and so what the CHM file and the HTML install must hold.
CONTENT = re.compile(r"\.(html|css|png)$")

problems = []


def problem(text):
    problems.append(text)
    print("FAIL: " + text)


def document_dir(folder):
    return os.path.join(SOURCE_DIR, "help", folder)


def content_files(folder):
    """The document's pages, style sheet and pictures, relative to its folder, in order."""
    root = document_dir(folder)
    found = []
    for dirpath, _, filenames in os.walk(root):
        for name in filenames:
            relative = os.path.relpath(os.path.join(dirpath, name), root)
            if CONTENT.search(name):
                found.append(relative.replace(os.sep, "/"))
    return sorted(found)


class Page(html.parser.HTMLParser):
    """The ids, links, title and declared character set of one page."""

    def __init__(self, path):
        super().__init__(convert_charrefs=True)
        self.ids = set()
        self.links = []  # (attribute, value, line)
        self.title = ""
        self.charset = ""
        self._in_title = False
        with open(path, encoding="utf-8") as f:
            self.feed(f.read())

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "a" and "name" in attrs:
            self.ids.add(attrs["name"])
        for attribute in ("href", "src"):
            if attribute in attrs:
                self.links.append((attribute, attrs[attribute], self.getpos()[0]))
        if tag == "meta" and attrs.get("http-equiv", "").lower() == "content-type":
            match = re.search(r"charset=([\w-]+)", attrs.get("content", ""))
            self.charset = match.group(1).lower() if match else ""
        if tag == "title":
            self._in_title = True

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def toc_pages(folder):
    """The pages that the contents file (toc.hhc) lists, in order."""
    with open(os.path.join(document_dir(folder), "toc.hhc"), encoding="utf-8") as f:
        return re.findall(r'<param name="Local" value="([^"]+)">', f.read())


def check_links():
    for folder, _ in DOCUMENTS:
        root = document_dir(folder)
        names = content_files(folder)
        pages = {name: Page(os.path.join(root, name)) for name in names if name.endswith(".html")}
        if "index.html" not in pages:
            problem(f"{folder}: no index.html")
            continue
        linked = {"index.html"}
        for name, page in pages.items():
            where = f"help/{folder}/{name}"
            if not page.title.strip():
                problem(f"{where}: no <title>")
            if page.charset != "utf-8":
                problem(f"{where}: does not declare charset=utf-8")
            for attribute, value, line in page.links:
                parts = urllib.parse.urlsplit(value)
                if parts.scheme or parts.netloc or value.startswith("/"):
                    problem(f"{where}:{line}: {attribute}={value} leaves the document")
                    continue
                target = name if not parts.path else os.path.normpath(
                    os.path.join(os.path.dirname(name), urllib.parse.unquote(parts.path)))
                target = target.replace(os.sep, "/")
                if target.startswith("../") or target not in names:
                    problem(f"{where}:{line}: {attribute}={value}: no such file in help/{folder}")
                    continue
                linked.add(target)
                if parts.fragment and parts.fragment not in pages.get(target, page).ids:
                    problem(f"{where}:{line}: {value}: no id {parts.fragment} in {target}")
        for name in names:
            if name not in linked:
                problem(f"help/{folder}/{name}: no page links to it")
        listed = toc_pages(folder)
        for name in listed:
            if name not in pages:
                problem(f"help/{folder}/toc.hhc: {name} is not a page")
        for name in pages:
            if name not in listed:
                problem(f"help/{folder}/toc.hhc: {name} is missing from the contents")
        print(f"{folder}: {len(pages)} pages, "
              f"{sum(len(p.links) for p in pages.values())} links")


def check_chm():
    if not CHMCMD:
        print("SKIPPED: chmcmd is not installed (Debian package fp-utils), so the build made no "
              "CHM files; scripts/deps.sh installs it")
        return 77
    extract = shutil.which("extract_chmLib")
    if not extract:
        problem("extract_chmLib is not installed (Debian package libchm-bin, in scripts/deps.sh)")
        return 1
    for folder, chm in DOCUMENTS:
        path = os.path.join(BUILD_DIR, chm)
        if not os.path.isfile(path):
            problem(f"{path} was not built")
            continue
        with tempfile.TemporaryDirectory(prefix="sondrix-chm-") as out:
            completed = subprocess.run([extract, path, out], capture_output=True, text=True,
                                       timeout=60)
            if completed.returncode != 0:
                problem(f"extract_chmLib {chm}: {completed.stdout}{completed.stderr}")
                continue
            names = content_files(folder)
            for name in names + ["toc.hhc"]:
                held = os.path.join(out, name)
                if not os.path.isfile(held):
                    problem(f"{chm} does not hold {name}")
                elif name != "toc.hhc" and not filecmp.cmp(
                        held, os.path.join(document_dir(folder), name), shallow=False):
                    problem(f"{chm}: {name} differs from help/{folder}/{name}")
            print(f"{chm}: holds all {len(names)} files of help/{folder}")
    return 0


def check_install():
    with tempfile.TemporaryDirectory(prefix="sondrix-help-install-") as prefix:
        completed = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix],
                                   capture_output=True, text=True, timeout=120)
        if completed.returncode != 0:
            problem(f"cmake --install failed:\n{completed.stdout}{completed.stderr}")
            return
        for folder, chm in DOCUMENTS:
            for name in content_files(folder):
                installed = os.path.join(prefix, "share/doc/sondrix/html", folder, name)
                if not os.path.isfile(installed):
                    problem(f"share/doc/sondrix/html/{folder}/{name} is not installed")
            for place in ("libexec/sondrix", "share/doc/sondrix"):
                installed = os.path.isfile(os.path.join(prefix, place, chm))
                if installed != bool(CHMCMD):
                    problem(f"{place}/{chm}: installed {installed}, but chmcmd "
                            + ("was found" if CHMCMD else "was not found"))
        print("installed under " + prefix)


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("links", "chm", "install"):
        print(__doc__)
        return 64
    if sys.argv[1] == "links":
        check_links()
    elif sys.argv[1] == "chm":
        status = check_chm()
        if status == 77:
            return 77
    else:
        check_install()
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
