#!/usr/bin/env python3
"""Opens pages of the built site in headless Chromium and checks them.

    check_site.py SITE NAMESPACE SHOTS PAGE...

SITE is the folder that tools/site.sh built, NAMESPACE the package's
NAMESPACE file, SHOTS the folder for one screenshot per page, and each PAGE a
path inside SITE (index.html, reference/index.html, articles/NAME.html).

The site is served over HTTP from 127.0.0.1 on a port the kernel picks, and
Chromium resolves no other host, so a page that needs the network fails here
as it would for a reader offline. A page fails when it is missing, when it
throws or logs a JavaScript error, when any resource it asks for fails or
lies outside the site, when one of its images does not load, or when a code
box is narrower than its text, so that a line of code or output is cut. A page named
reference/index.html must also link every function that NAMESPACE exports,
and each of those links must lead to a page that exists.

Exit status: 0 when every page passes, 1 when one fails, 77 when Chromium is
not installed (the message says so; ctest reports the check as skipped).

Only the standard library is used: Chromium is driven through its own
DevTools protocol over --remote-debugging-pipe (JSON messages ending in a NUL
byte on file descriptors 3 and 4), which needs neither a port nor a
websocket client.
"""

import base64
import fcntl
import functools
import http.server
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
BROWSERS = ("chromium", "chromium-browser")
WIDTH, HEIGHT = 1280, 900
# A full-page screenshot of the README grows with it; past this height the
# picture is cut, which keeps the files small and says enough.
MAX_SHOT_HEIGHT = 6000


def fail_setup(message):
    print("site check: " + message, file=sys.stderr)
    sys.exit(1)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    """One headless Chromium and the protocol messages to and from it."""

    def __init__(self, executable, profile):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()

        def child_fds():
            # Copies above the low numbers first, so that placing one pipe
            # on 3 cannot close the other if it happened to be 3 or 4.
            r = fcntl.fcntl(to_chrome_r, fcntl.F_DUPFD_CLOEXEC, 10)
            w = fcntl.fcntl(from_chrome_w, fcntl.F_DUPFD_CLOEXEC, 10)
            os.dup2(r, 3)
            os.dup2(w, 4)

        args = [executable, "--headless", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--disable-extensions", "--disable-dev-shm-usage",
                "--no-default-browser-check", "--hide-scrollbars", "--mute-audio",
                "--user-data-dir=" + profile,
                "--window-size=%d,%d" % (WIDTH, HEIGHT),
                # Nothing but the local server can be reached: a page that
                # fetches from the web fails here instead of waiting on it.
                "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                "--remote-debugging-pipe", "about:blank"]
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to run as root (CI does); a user's
            # run keeps it.
            args.insert(1, "--no-sandbox")
        self.log = open(os.path.join(profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, close_fds=False,
                                        preexec_fn=child_fds)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        try:
            while data:
                data = data[os.write(self.to_chrome, data):]
        except BrokenPipeError:
            try:
                status = self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                status = None
            raise RuntimeError("Chromium is not running (exit status %s)" % status)
        return self.next_id

    def read(self, timeout):
        """The next message, or None when none came within timeout seconds."""
        end = time.monotonic() + timeout
        while b"\0" not in self.buffer:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.from_chrome], [], [], left)[0]:
                return None
            chunk = os.read(self.from_chrome, 1 << 20)
            if not chunk:
                raise RuntimeError("Chromium closed its protocol pipe (exit status %s)"
                                   % self.process.poll())
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, params=None, session=None, timeout=30):
        wanted = self.send(method, params, session)
        end = time.monotonic() + timeout
        while True:
            message = self.read(max(0.0, end - time.monotonic()))
            if message is None:
                raise RuntimeError("no answer from Chromium to %s within %ds" % (method, timeout))
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def pump(self, seconds):
        """Collects events for the given time."""
        end = time.monotonic() + seconds
        while True:
            message = self.read(max(0.0, end - time.monotonic()))
            if message is None:
                return
            if "method" in message:
                self.events.append(message)

    def wait_for(self, method, seconds):
        end = time.monotonic() + seconds
        while not any(e["method"] == method for e in self.events):
            left = end - time.monotonic()
            if left <= 0:
                return False
            message = self.read(left)
            if message is not None and "method" in message:
                self.events.append(message)
        return True

    def close(self):
        try:
            self.send("Browser.close")
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()
            self.process.wait()
        os.close(self.to_chrome)
        os.close(self.from_chrome)
        self.log.close()


# Run in the page after it has loaded: every image, told apart by whether it
# decoded (decode() rejects for a missing or broken file, and waits for one
# that is still coming, lazy or not), and every link's text and target.
PAGE_FACTS = """
(async () => {
  const images = await Promise.all(Array.from(document.images, async (img) => {
    img.loading = "eager";
    let ok = true;
    try { await img.decode(); } catch (e) { ok = false; }
    return {src: img.currentSrc || img.src, ok: ok && img.naturalWidth > 0};
  }));
  const links = Array.from(document.querySelectorAll("main a[href]"),
                           (a) => ({text: a.textContent.trim(), href: a.href}));
  // Code boxes whose text runs past their width: a reader sees it cut.
  const clipped = Array.from(document.querySelectorAll("main pre"))
    .filter((pre) => pre.scrollWidth > pre.clientWidth + 1)
    .map((pre) => pre.textContent.split("\\n").reduce((a, b) => (b.length > a.length ? b : a), ""));
  return {title: document.title, images: images, links: links, clipped: clipped,
          height: Math.ceil(document.documentElement.scrollHeight)};
})()
"""

LINK_STATUS = """
(async (urls) => Promise.all(urls.map(async (u) => {
  try { return (await fetch(u, {method: "HEAD"})).status; } catch (e) { return String(e); }
})))(%s)
"""


def exported_functions(namespace):
    text = open(namespace, encoding="utf-8").read()
    names = []
    for args in re.findall(r"^\s*export\((.*?)\)\s*$", text, flags=re.M | re.S):
        names += [a.strip().strip("\"'`") for a in args.split(",") if a.strip()]
    if re.search(r"^\s*exportPattern\(", text, flags=re.M):
        fail_setup("NAMESPACE uses exportPattern(); list the exports by name so that "
                   "the reference index can be checked against them")
    return names


def evaluate(browser, session, expression):
    result = browser.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                               "returnByValue": True}, session)
    if "exceptionDetails" in result:
        raise RuntimeError("the check's own script failed in the page: %s"
                           % result["exceptionDetails"].get("text"))
    return result["result"]["value"]


def describe_exception(details):
    exception = details.get("exception", {})
    text = exception.get("description") or details.get("text", "")
    where = details.get("url", "")
    if where:
        text += " (%s:%s)" % (where, details.get("lineNumber", 0) + 1)
    return text.splitlines()[0] if text else "an exception"


def check_page(browser, base, page, exports, shots):
    problems = []
    target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = browser.call("Target.attachToTarget", {"targetId": target,
                                                     "flatten": True})["sessionId"]
    for domain in ("Page", "Runtime", "Network", "Log"):
        browser.call(domain + ".enable", {}, session)
    browser.call("Emulation.setDeviceMetricsOverride", {"width": WIDTH, "height": HEIGHT,
                                                        "deviceScaleFactor": 1,
                                                        "mobile": False}, session)
    browser.events = []
    url = base + page
    nav = browser.call("Page.navigate", {"url": url}, session)
    if nav.get("errorText"):
        problems.append("could not be opened: %s" % nav["errorText"])
    elif not browser.wait_for("Page.loadEventFired", 30):
        problems.append("did not finish loading within 30 s")
    # Scripts that run after the load event (pkgdown's own run on ready and
    # may fetch more) get a moment to fail.
    browser.pump(1.0)
    facts = evaluate(browser, session, PAGE_FACTS)
    browser.pump(0.3)

    requests = {}
    for event in browser.events:
        if event.get("sessionId") != session:
            continue
        method, params = event["method"], event.get("params", {})
        if method == "Network.requestWillBeSent":
            requests[params["requestId"]] = params["request"]["url"]
            request_url = params["request"]["url"]
            if not request_url.startswith((base, "data:", "blob:", "about:")):
                problems.append("asks for something outside the site: %s" % request_url)
        elif method == "Network.responseReceived":
            status = params["response"]["status"]
            if params["requestId"] == nav.get("loaderId") and status != 200:
                problems.append("is missing: HTTP %d for %s" % (status, url))
            elif status >= 400:
                problems.append("a resource failed: HTTP %d for %s"
                                % (status, params["response"]["url"]))
        elif method == "Network.loadingFailed" and not params.get("canceled"):
            problems.append("a resource failed to load: %s (%s)"
                            % (requests.get(params["requestId"], "?"), params.get("errorText")))
        elif method == "Runtime.exceptionThrown":
            problems.append("JavaScript error: " + describe_exception(params["exceptionDetails"]))
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
            text = " ".join(str(a.get("value", a.get("description", "")))
                            for a in params.get("args", []))
            problems.append("console error: " + text)
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            entry = params["entry"]
            # Failed requests are reported above, with their URL.
            if entry.get("source") != "network":
                problems.append("browser error: %s %s" % (entry.get("text", ""),
                                                          entry.get("url", "")))

    for image in facts["images"]:
        if not image["ok"]:
            problems.append("image does not load: %s" % image["src"])

    for line in facts.get("clipped", []):
        problems.append("a code box cuts its widest line: %s" % line[:100])

    if page.endswith("reference/index.html"):
        texts = {link["text"]: link["href"] for link in facts["links"]}
        missing = [name for name in exports if name + "()" not in texts]
        for name in missing:
            problems.append("the reference index lacks the exported function %s()" % name)
        hrefs = sorted({texts[name + "()"] for name in exports if name + "()" in texts})
        statuses = evaluate(browser, session, LINK_STATUS % json.dumps(hrefs))
        for href, status in zip(hrefs, statuses):
            if status != 200:
                problems.append("the reference index links a page that is missing: %s (%s)"
                                % (href, status))

    metrics = browser.call("Page.getLayoutMetrics", {}, session)
    height = min(MAX_SHOT_HEIGHT, max(HEIGHT, int(metrics["cssContentSize"]["height"])))
    shot = browser.call("Page.captureScreenshot", {
        "format": "png", "captureBeyondViewport": True,
        "clip": {"x": 0, "y": 0, "width": WIDTH, "height": height, "scale": 1}}, session)
    name = page.replace("/", "-").replace(".html", "") + ".png"
    shot_path = os.path.join(shots, name)
    with open(shot_path, "wb") as out:
        out.write(base64.b64decode(shot["data"]))
    browser.call("Target.closeTarget", {"targetId": target})
    return facts, problems, shot_path


def main(argv):
    if len(argv) < 5:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    site, namespace, shots, pages = argv[1], argv[2], argv[3], argv[4:]
    executable = next((shutil.which(b) for b in BROWSERS if shutil.which(b)), None)
    if executable is None:
        print("SKIPPED: Chromium is not installed, so the site was not checked in a browser "
              "(Debian: apt-get install chromium, which tools/install-deps.sh does as root)")
        return SKIP
    if not os.path.isfile(os.path.join(site, "index.html")):
        fail_setup("no site in %s: build it first (bash tools/site.sh)" % site)
    exports = exported_functions(namespace)
    if not exports:
        fail_setup("no export() in %s" % namespace)
    os.makedirs(shots, exist_ok=True)

    failed = 0
    with tempfile.TemporaryDirectory(prefix="seamloss-chromium-") as profile:
        browser = Browser(executable, profile)
        server = serve(site)
        try:
            version = browser.call("Browser.getVersion", timeout=60)["product"]
            base = "http://127.0.0.1:%d/" % server.server_address[1]
            print("site check: %s, site served at %s" % (version, base))
            for page in pages:
                facts, problems, shot = check_page(browser, base, page, exports, shots)
                images = len(facts["images"])
                if problems:
                    failed += 1
                    print("FAIL %s (%s)" % (page, facts["title"]))
                    for problem in dict.fromkeys(problems):
                        print("  - " + problem)
                else:
                    extra = ""
                    if page.endswith("reference/index.html"):
                        extra = ", all %d exported functions linked" % len(exports)
                    print("ok   %s (%s): %d image%s loaded, no errors%s"
                          % (page, facts["title"], images, "" if images == 1 else "s", extra))
                print("     screenshot: %s" % shot)
        except (RuntimeError, OSError) as error:
            # Chromium did not start, died or stopped answering: a failure
            # of the check, with what Chromium said about it.
            print("site check: %s" % error, file=sys.stderr)
            browser.log.flush()
            with open(browser.log.name, "rb") as log:
                tail = log.read()[-4000:].decode(errors="replace").strip()
            if tail:
                print("Chromium's output:\n" + tail, file=sys.stderr)
            return 1
        finally:
            server.shutdown()
            browser.close()
    print("site check: %d of %d pages passed" % (len(pages) - failed, len(pages)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
