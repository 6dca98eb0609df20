#!/usr/bin/env python3
"""The page in a real browser, as a user has it: headless Chromium opens it
from disk with the network cut, the keyboard types into whatever has the
focus, and the texts are read back with their accents; at a desktop's width
and at a phone's. Some cases have the page served over http from 127.0.0.1
with a Content-Security-Policy, as a school's site may serve it. Every case
also checks that nothing was fetched and that the console shows no error. A
screenshot of each case at each width goes beside the page.

usage: page.py PAGE"""

import http.server
import itertools
import json
import os
import pathlib
import re
import shutil
import signal
import sys
import tempfile
import threading
import time

from common import summarize, usage
from texts import COMPLAINT, ENCODING, PROMPT, QUESTION, report

try:
    from selenium import webdriver
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.remote.remote_connection import RemoteConnection
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

WAIT = 10  # seconds for the page, or an answer of the program, to arrive
SEARCH = 90  # for the worst entry, a billion candidates, on a slow machine
PASTE = 60  # for the answers to a paste of 100,000 characters
# For a tap to be answered while the page shows them: a second or less on
# a quiet machine, 6 s seen on a busy one; a page that freezes takes minutes.
TAP = 20
INT_MAX = 2147483647
SOURCE = pathlib.Path(__file__).resolve().parent.parent


def text(data):
    return data.decode(ENCODING)


P, H, Q = text(PROMPT), text(COMPLAINT), text(QUESTION)


def page_word(name):
    """One of the page's own words, as web/page.js declares it."""
    m = re.search(r'^const %s = "([^"]*)";$' % name,
                  (SOURCE / "web" / "page.js").read_text(encoding="utf-8"), re.M)
    if not m:
        raise SystemExit("web/page.js declares no %s" % name)
    return m.group(1)


# "The program has ended.", "The program is computing…", and why it cannot run.
ENDED, WORKING = page_word("ENDED"), page_word("WORKING")
REASON, NO_WORKER = page_word("REASON"), page_word("NO_WORKER")


def needed_policy():
    """The Content-Security-Policy that the README says the page needs."""
    m = re.search(r"^Content-Security-Policy: (.+)$",
                  (SOURCE / "README.md").read_text(encoding="utf-8"), re.M)
    if not m:
        raise SystemExit("README.md names no Content-Security-Policy")
    return m.group(1)

# Chromium as a test needs it: no traffic of its own, no name resolved, so
# that nothing can be fetched but from the test's own server, and a profile
# of its own.
FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"]
# A desktop's window, and a phone's screen, 390 CSS pixels wide.
SCREENS = [
    ("desktop", {"args": ["--window-size=1280,900"]}),
    ("phone", {"mobileEmulation": {"deviceMetrics": {"width": 390, "height": 844,
                                                     "pixelRatio": 3.0}}}),
]


def differs(got, want):
    """The difference, around where it starts when the texts are long."""
    if got == want:
        return []
    if len(got) + len(want) < 2000:
        return ["the transcript differs", "  got:      %r" % got, "  expected: %r" % want]
    at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
    return ["the transcript differs from character %d on (%d characters, %d expected)"
            % (at, len(got), len(want)), "  got:      %r" % got[max(0, at - 40):at + 80],
            "  expected: %r" % want[max(0, at - 40):at + 80]]


class Page:
    """The page in one browser: what it shows, and the keys typed into it."""

    def __init__(self, driver, url, server):
        self.driver, self.file, self.server = driver, url, server
        self.url, self.refusals = url, False

    def open(self, url=None, scripts=True):
        """The page anew, from disk or from `url`, with the logs of what
        came before it dropped."""
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": not scripts})
        for log in ("performance", "browser"):
            self.driver.get_log(log)
        self.url, self.refusals = url or self.file, False
        self.driver.get(self.url)

    def script(self, code, *args):
        return self.driver.execute_script(code, *args)

    def transcript(self):
        return self.script("return document.getElementById('output').textContent")

    def ended(self):
        """The line that says the program has ended, or None while it is hidden."""
        return self.script("const e = document.getElementById('ended');"
                           "return e.hidden ? null : e.textContent")

    def focused(self):
        return self.script("return document.activeElement.id")

    def shown(self, id):
        """Whether the element `id` can be seen: its text, if it has any,
        is in what the page shows."""
        return self.script("const e = document.getElementById(arguments[0]);"
                           "const words = (t) => t.split(/\\s+/).join(' ').trim();"
                           "return !!e && e.getClientRects().length > 0"
                           " && words(document.body.innerText).includes(words(e.textContent))", id)

    def buttons(self):
        """The ids of the buttons that can be seen."""
        return self.script("return Array.from(document.querySelectorAll('button'))"
                           ".filter((b) => b.getClientRects().length > 0).map((b) => b.id)")

    def described(self, id):
        """The text of the elements that aria-describedby names for `id`."""
        return self.script("return (document.getElementById(arguments[0])"
                           ".getAttribute('aria-describedby') || '').split(' ').filter((i) => i)"
                           ".map((i) => document.getElementById(i).textContent).join(' ')", id)

    def tap(self, id):
        self.driver.find_element(By.ID, id).click()

    def type(self, *keys):
        """Keys as a user types them: into the element that has the focus."""
        self.driver.switch_to.active_element.send_keys(*keys)

    def until(self, what, wait=WAIT):
        """Whether `what()` becomes true within `wait` seconds."""
        try:
            WebDriverWait(self.driver, wait, poll_frequency=0.05).until(lambda _: what())
            return True
        except TimeoutException:
            return False

    def arrives(self, want, wait=WAIT):
        """Problems unless the transcript becomes exactly `want` within `wait`
        seconds: a transcript that goes past it, or stops short, fails."""
        self.until(lambda: not want.startswith(self.transcript()) or self.transcript() == want,
                   wait)
        return differs(self.transcript(), want)

    def ends(self):
        """Problems unless the page says the program has ended, and its
        restart button has the focus."""
        if not self.until(self.ended):
            return ["the page does not say that the program has ended"]
        problems = [] if self.ended() == ENDED else [
            "expected the end line %r, got %r" % (ENDED, self.ended())]
        if self.focused() != "restart":
            problems.append("the restart button lacks the focus: %r has it" % self.focused())
        return problems


def dialogue(page):
    """A whole dialogue typed line by line, each once its prompt is there:
    the accents right, what was typed left in the transcript, and all of it
    still there once the program has ended."""
    if page.focused() != "input":
        return ["the input line lacks the focus as the page opens: %r has it" % page.focused()]
    problems = page.arrives(P)
    if page.shown("cannot"):
        problems.append("the program runs, and the page says that it cannot")
    if problems:
        return problems
    steps = [  # (what arrives, what is then typed)
        (P, "12"),
        (text(report(12, [2, 3, 4, 6])), "i"),
        (P, "abc"),
        (H + P, "4"),
        (text(report(4, [2])), "n"),
    ]
    shown = ""
    for arrives, typed in steps:
        shown += arrives
        problems = page.arrives(shown)
        if problems:
            return problems
        page.type(typed, Keys.ENTER)
        shown += typed + "\n"
    return page.arrives(shown) or page.ends()


def worst_entry_with_typing_ahead(page):
    """The worst entry's search runs in the worker: the page takes a line
    typed meanwhile and shows it at once, and the program reads it once the
    summary is out, as from a terminal."""
    problems = page.arrives(P)
    if problems:
        return problems
    page.type("%d" % INT_MAX, Keys.ENTER)
    page.type("n", Keys.ENTER)
    typed = P + "%d\nn\n" % INT_MAX
    problems = differs(page.transcript(), typed)
    if problems:
        return ["while the search runs:"] + problems
    return page.arrives(typed + text(report(INT_MAX, [])), SEARCH) or page.ends()


def end_of_input_and_restart(page):
    """Ctrl+D ends the input; Enter on the restart button starts the
    program anew, below the run before, which stays; the button ends the
    input after what is typed so far, which stands on a line of its own."""
    problems = page.arrives(P)
    if problems:
        return problems
    page.type(Keys.CONTROL, "d")
    problems = page.arrives(P + "\n") or page.ends()
    if problems:
        return problems
    page.type(Keys.ENTER)
    problems = page.arrives(P)
    if problems:
        return ["after the restart:"] + problems
    kept = " ".join(page.script("return document.querySelector('[role=log]').innerText").split())
    if not kept.startswith(" ".join((P + "\n" + ENDED + "\n" + P).split())):
        return ["after the restart the first run is not kept above: %r" % kept[:200]]
    if page.focused() != "input":
        return ["after the restart the input line lacks the focus: %r has it" % page.focused()]
    page.type("7")
    page.tap("eof")
    return page.arrives(P + "7\n" + text(report(7, [])) + "\n") or page.ends()


def long_line_wraps(page):
    """A report with 238 divisors wraps: nothing scrolls sideways, and the
    input's text is large enough that a phone does not zoom in on it. The
    screenshot shows the report."""
    n = 720720
    problems = page.arrives(P)
    if problems:
        return problems
    page.type("%d" % n, Keys.ENTER)
    problems = page.arrives(P + "%d\n" % n + text(report(n, [d for d in range(2, n // 2 + 1)
                                                              if n % d == 0])))
    wide = page.script("const e = document.documentElement; return [e.scrollWidth, e.clientWidth]")
    if wide[0] > wide[1]:
        problems.append("the page is %d px wide in a window of %d px" % tuple(wide))
    size = page.script("const input = document.getElementById('input');"
                       "return parseFloat(getComputedStyle(input).fontSize)")
    if size < 16:
        problems.append("the input's text is %g px, below the 16 px at which a phone zooms in"
                        % size)
    return problems


def long_paste(page):
    """100,000 characters of words pasted into the field and sent with
    Enter are answered in full, a complaint and the prompt for each word,
    nothing dropped, within PASTE seconds; meanwhile a tap on the field is
    answered within TAP seconds. The paste sets the field's value, as
    JavaScript does here."""
    problems = page.arrives(P)
    if problems:
        return problems
    words = ("alma körte szilva " * 6000)[:100000]
    page.script("document.getElementById('input').value = arguments[0]", words)
    page.type(Keys.ENTER)
    want = P + words + "\n" + (H + P) * len(words.split())
    begun, slowest = time.monotonic(), 0
    while time.monotonic() - begun < PASTE:
        tapped = time.monotonic()
        page.tap("input")
        done = page.script("return document.getElementById('output').textContent.length")
        slowest = max(slowest, time.monotonic() - tapped)
        if done >= len(want):
            break
        time.sleep(0.25)
    took = time.monotonic() - begun
    problems = differs(page.transcript(), want)
    if took >= PASTE:
        problems.append("not answered in full within %d s" % PASTE)
    if slowest > TAP:
        problems.append("a tap took %.1f s to be answered while the answers were shown" % slowest)
    return problems


def every_button_at_hand(page):
    """Each button that can be seen, tapped, does what its name says:
    „Küldés” sends the line typed, as Enter does, and the program goes on;
    it is all that stands beside the field; „Bemenet lezárása”, apart from
    it, ends the input; „Újraindítás” starts the program anew."""
    problems = page.arrives(P)
    if problems:
        return problems
    beside = page.script(
        "const field = document.getElementById('input').getBoundingClientRect();"
        "return Array.from(document.querySelectorAll('button, a, input, select, textarea'))"
        ".filter((e) => e.id !== 'input' && e.getClientRects().length > 0).filter((e) => {"
        "  const r = e.getBoundingClientRect(); return r.bottom > field.top && r.top < field.bottom;"
        "}).map((e) => e.id)")
    if beside != ["send"]:
        problems.append("beside the field stand %r, not the send button alone" % beside)
    if page.buttons() != ["send", "eof"]:
        problems.append("the buttons are %r, not send and eof" % page.buttons())
    if problems:
        return problems
    page.type("12")
    page.tap("send")
    shown = P + "12\n" + text(report(12, [2, 3, 4, 6]))
    problems += page.arrives(shown)
    if page.ended():
        return problems + ["the send button ended the program"]
    if page.focused() != "input":
        problems.append("after a tap on the send button %r has the focus" % page.focused())
    page.tap("eof")
    problems += page.arrives(shown + "\n") or page.ends()
    if problems:
        return problems
    if page.buttons() != ["restart"]:
        problems.append("once the program has ended the buttons are %r" % page.buttons())
    page.tap("restart")
    return problems + page.arrives(P)


def status_while_searching(page):
    """From the worst entry sent until the program asks again, the status,
    outside the output and a polite live region, says that the program
    computes; selecting the whole page for a copy takes none of it; it is
    gone once the program asks."""
    problems = page.arrives(P)
    if problems:
        return problems
    page.type("%d" % INT_MAX, Keys.ENTER)
    if not page.until(lambda: page.script(
            "return document.getElementById('status').textContent") == WORKING):
        return ["no status %r while the search runs" % WORKING]
    where = page.script("const s = document.getElementById('status');"
                        "return [document.getElementById('output').contains(s),"
                        "s.getAttribute('role'), s.closest('[role=log]') !== null]")
    if where != [False, "status", False]:
        problems.append("the status: in the output, its role, in the log: %r" % where)
    copied = page.script("const s = getSelection(); s.selectAllChildren(document.body);"
                         "const copied = s.toString(); s.removeAllRanges(); return copied")
    if WORKING in copied or "%d" % INT_MAX not in copied:
        problems.append("selecting the page while the status shows copies %r" % copied)
    problems += page.arrives(P + "%d\n" % INT_MAX + text(report(INT_MAX, [])), SEARCH)
    if not page.until(lambda: page.script(
            "return document.getElementById('status').textContent") == ""):
        problems.append("the status stays once the program asks: %r" % page.script(
            "return document.getElementById('status').textContent"))
    return problems


def heard(page):
    """What a screen reader has: the field named „Bemenet” and described by
    what the program asks; what the page speaks holds the program's answers
    but not the echo of a line typed; once the program has ended, the
    restart button, which takes the focus, is described by the last line and
    the end, which the focus would cut. Tab goes from the field to the send
    button, then to the end of input."""
    problems = page.arrives(P)
    name = page.script("return document.getElementById('input').labels[0].textContent")
    if name != "Bemenet":
        problems.append("the field is named %r" % name)
    if not page.until(lambda: page.described("input") == P.strip()):
        problems.append("the field is described by %r, not the prompt" % page.described("input"))
    page.type("abc", Keys.ENTER)
    problems += page.arrives(P + "abc\n" + H + P)
    if not page.until(lambda: page.described("input") == P.strip()):
        problems.append("the field is described by %r, not the prompt" % page.described("input"))
    spoken = page.script("return document.getElementById('spoken').textContent")
    if "abc" in spoken or H.strip() not in spoken:
        problems.append("the page speaks %r" % spoken)
    for key, want in ((Keys.TAB, "send"), (Keys.TAB, "eof"), (Keys.SHIFT + Keys.TAB, "send"),
                      (Keys.SHIFT + Keys.TAB, "input")):
        page.type(key)
        if page.focused() != want:
            problems.append("the focus is on %r where %r should have it" % (page.focused(), want))
    if problems:
        return problems
    page.type("7", Keys.CONTROL, "d")
    problems = page.ends()
    if Q not in page.described("restart") or ENDED not in page.described("restart"):
        problems.append("the restart button is described by %r" % page.described("restart"))
    return problems


def served_with_the_policy(page):
    """Served over http with the Content-Security-Policy that the README
    names, the page runs a dialogue, and the console shows no error (a
    page with no icon of its own would have the browser ask for one)."""
    page.open(page.server + "/needed")
    return dialogue(page)


# The page where it cannot run: with scripts off, from disk; served with a
# policy that forbids its scripts; one that lets them run but refuses
# WebAssembly, or the worker. (name, the policy, what it says is the reason:
# None for no reason, or what the reason starts with and holds.)
CANNOT = [
    ("scripts_off", None, None),
    ("scripts_forbidden", "default-src 'self'", None),
    ("module_refused", "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline';"
     " worker-src blob:; img-src data:", (REASON, "WebAssembly")),
    ("worker_refused", "default-src 'self'; script-src 'unsafe-inline' 'wasm-unsafe-eval';"
     " style-src 'unsafe-inline'; img-src data:", (NO_WORKER, "")),
]


def cannot_run(name, policy, why):
    def case(page):
        if policy is None:
            page.open(scripts=False)
        else:
            page.open(page.server + "/" + name)
        # A policy's refusals are the browser's to report; nothing else is.
        page.refusals = True
        page.until(lambda: page.script("return document.getElementById('reason').textContent"))
        problems = [] if page.shown("cannot") else ["the page does not say that it cannot run"]
        problems += ["%s can be seen" % id for id in ("line", "ending") if page.shown(id)]
        said = page.script("const r = document.getElementById('reason');"
                           "return r.hidden ? null : r.textContent")
        if why is None and said is not None:
            problems.append("it gives the reason %r" % said)
        if why is not None and not (said and said.startswith(why[0]) and why[1] in said):
            problems.append("it gives the reason %r, not %r ... %r" % ((said,) + why))
        return problems
    case.__name__ = "cannot_run_" + name
    case.__doc__ = """The page's own text that it cannot run stands, and the
        field does not; with the reason the page gives, if any."""
    return case


CASES = [dialogue, worst_entry_with_typing_ahead, end_of_input_and_restart, long_line_wraps,
         long_paste, every_button_at_hand, status_while_searching, heard, served_with_the_policy] + [
    cannot_run(*row) for row in CANNOT]


def unfetched_and_quiet(page):
    """Problems if the page or its worker (whose script has a blob: address)
    asked for anything but themselves, or the console shows an error. The
    browser's own pages are not the page's business."""
    def ours(url):
        return url == page.url or url.startswith("blob:")

    asked = set(page.script("return performance.getEntriesByType('resource').map(e => e.name)"))
    for entry in page.driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent" and ours(
                message["params"].get("documentURL", "")):
            asked.add(message["params"]["request"]["url"])
    problems = ["fetched %s" % url for url in sorted(asked) if not ours(url)]
    return problems + ["console: %s" % entry["message"] for entry in page.driver.get_log("browser")
                       if entry["level"] == "SEVERE" and not (
                           page.refusals and "Content Security Policy" in entry["message"])]


# What in a page could ask for another file or address; its icon is empty.
REFERENCE = re.compile(r"https?://|\b(?:src|href|action|srcset)\s*=(?!\"data:,\")|\burl\(|@import|"
                       r"\bimport\s*\(|importScripts|\bfetch\(|XMLHttpRequest|WebSocket|EventSource")


def refers_to_nothing(page):
    """The page's own text names no other file or address: all it needs is
    in it."""
    found = REFERENCE.findall(page.read_text(encoding="utf-8"))
    return ["the page refers to another file or address: %s" % ", ".join(sorted(set(found)))] \
        if found else []


def browser(screen, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in FLAGS + screen.get("args", []) + ["--user-data-dir=" + profile]:
        options.add_argument(flag)
    if "mobileEmulation" in screen:
        options.add_experimental_option("mobileEmulation", screen["mobileEmulation"])
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    # The driver and its browser in a process group of their own, so that
    # a browser that outlives its driver's quit (a page that stopped
    # answering) is killed all the same.
    service = Service(shutil.which("chromedriver"), log_path=os.devnull,
                      popen_kw={"start_new_session": True})
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_page_load_timeout(WAIT)
    driver.set_script_timeout(WAIT)
    return driver


def serve(page):
    """The page over http from 127.0.0.1, on a port that is free: at /needed
    with the policy that the README names, at /NAME with each policy of
    CANNOT; nothing else is there."""
    body = page.read_bytes()
    policies = dict([("/needed", needed_policy())] +
                    [("/" + name, policy) for name, policy, _ in CANNOT if policy])

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path not in policies:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Security-Policy", policies[self.path])
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *_):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def cases(url, server, shots):
    for name, screen in SCREENS:
        with tempfile.TemporaryDirectory() as profile:
            try:
                driver = browser(screen, profile)
            except Exception as e:
                yield "browser_" + name, ["Chromium did not start: " + failure(e)]
                continue
            try:
                page = Page(driver, url, server)
                for case in CASES:
                    page.open()
                    problems = case(page) + unfetched_and_quiet(page)
                    driver.save_screenshot(os.path.join(shots, "page-%s-%s.png"
                                                        % (name, case.__name__)))
                    yield "%s_%s" % (case.__name__, name), problems
            except Exception as e:
                # A browser that fails, or a page that stops answering,
                # fails its case, and the rest at this width are not tried:
                # each would wait as long.
                yield "%s_%s" % (case.__name__, name), ["the browser failed: " + failure(e)]
            finally:
                close(driver)


def close(driver):
    group = driver.service.process.pid
    try:
        driver.quit()
    except Exception:
        pass
    try:
        os.killpg(group, signal.SIGKILL)
    except ProcessLookupError:
        pass


def failure(e):
    """WebDriver's own message, which is short, or the exception."""
    return getattr(e, "msg", None) or "%s: %s" % (type(e).__name__, e)


def missing():
    """The Debian packages of what is not installed."""
    programs = [("chromium", "chromium"), ("chromedriver", "chromium-driver")]
    return ([] if webdriver else ["python3-selenium (for Debian's /usr/bin/python3; this is %s)"
                                  % sys.executable]) + [
        package for program, package in programs if not shutil.which(program)]


def main():
    if len(sys.argv) != 2 or not os.path.isfile(sys.argv[1]) or not sys.argv[1].endswith(".html"):
        usage("PAGE.html", len(sys.argv) == 2 and "no such page: %s" % sys.argv[1])
    page = pathlib.Path(sys.argv[1]).resolve()
    lacking = missing()
    if lacking:
        return summarize([("browser", ["install the Debian package %s" % p for p in lacking])])
    # A browser that hangs fails its command in seconds, never the suite; a
    # run stopped from outside still closes its browser.
    RemoteConnection.set_timeout(3 * WAIT)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    server = serve(page)
    try:
        return summarize(itertools.chain([("refers_to_nothing", refers_to_nothing(page))],
                                         cases(page.as_uri(), "http://127.0.0.1:%d"
                                               % server.server_address[1], str(page.parent))))
    finally:
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main())
