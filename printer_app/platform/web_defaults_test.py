#!/usr/bin/env python3
"""A printer default set on the printing defaults page in a real browser
(headless Chromium, driven by Selenium), and carried by the next job.

Usage: web_defaults_test.py PRINTER-SETUP-APP. Exits 77, saying why, where
no browser is installed."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
DEADLINE = 60


def skip(why):
    print(f"skipped: {why}")
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    skip("python3-selenium is not installed")

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    skip("chromium and chromium-driver are not installed")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class FakePrinter:
    """A raw port on 127.0.0.1 that keeps what each connection sent."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.jobs = []
        self.done = threading.Condition()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            peer, _ = self.listener.accept()
            data = b""
            while chunk := peer.recv(65536):
                data += chunk
            peer.close()
            with self.done:
                self.jobs.append(data)
                self.done.notify_all()

    def wait_for_jobs(self, count):
        with self.done:
            if not self.done.wait_for(lambda: len(self.jobs) >= count,
                                      DEADLINE):
                raise AssertionError(f"the printer got {len(self.jobs)} "
                                     f"jobs, not {count}")
            return self.jobs[count - 1]


def wait_until(what, condition):
    deadline = time.monotonic() + DEADLINE
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not happen")
        time.sleep(0.05)


def answers(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


def main():
    app = sys.argv[1]
    work = tempfile.mkdtemp(prefix="printer-web-test-")
    folder = os.path.join(work, "instance")
    port = free_port()
    server = subprocess.Popen(
        [app, "server", "-o", f"server-port={port}", "-o",
         f"spool-directory={folder}", "-o",
         f"log-file={os.path.join(work, 'log')}", "-o", "log-level=info"])
    browser = None
    try:
        wait_until("the server's answer", lambda: answers(port))
        printer = FakePrinter()

        def run(*arguments):
            return subprocess.run(
                [app, *arguments, "-o", f"spool-directory={folder}"],
                check=True, capture_output=True, text=True,
                timeout=DEADLINE).stdout

        run("add", "-d", "dm", "-m", "velmark-escp-24pin", "-v",
            f"appsocket://127.0.0.1:{printer.port}")

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={os.path.join(work, 'browser')}"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        browser = webdriver.Chrome(service=Service(DRIVER), options=options)
        browser.set_page_load_timeout(DEADLINE)

        browser.get(f"http://localhost:{port}/dm/printing")
        assert "printer-setup-app" in browser.page_source, "no footer"
        pitch = Select(browser.find_element(By.NAME, "velmark-pitch"))
        shown = [option.text for option in pitch.options]
        assert "elite: 12 characters per inch" in shown, shown
        pitch.select_by_value("elite")
        browser.find_element(By.CSS_SELECTOR,
                             "input[type=submit][value='Save Changes']"
                             ).click()
        WebDriverWait(browser, DEADLINE).until(
            lambda page: "Changes saved." in page.page_source)

        # The next job carries the default; a job's own value wins.
        text = os.path.join(work, "job.txt")
        with open(text, "w") as out:
            out.write("web\n")
        run("submit", "-d", "dm", text)
        job = printer.wait_for_jobs(1)
        elite = b"\x1b@\x12\x1bM\x1b2"
        assert job.startswith(elite), job[:40]
        assert job.endswith(b"web\r\f"), job[-20:]
        run("submit", "-d", "dm", "-o", "velmark-pitch=compressed", text)
        job = printer.wait_for_jobs(2)
        assert job.startswith(b"\x1b@\x1bP\x0f\x1b2"), job[:40]
        print("the printing defaults page sets velmark-pitch; the next job "
              "carries it")
    finally:
        if browser is not None:
            browser.quit()
        server.terminate()
        server.wait(DEADLINE)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
