// The page in a real browser, as a user has it, in each engine a student
// has: Chromium, Firefox (Debian's firefox-esr) and WebKit (WebKitGTK, the
// engine of Safari on iPads and Macs). The browser opens the page from disk
// with the network cut, the keyboard types into whatever has the focus, and
// the texts are read back with their accents; at a desktop's width and at a
// phone's. Some cases have the page served over http from 127.0.0.1 with a
// Content-Security-Policy, as a school's site may serve it. Every case also
// checks that nothing was fetched and that the console shows no error. A
// screenshot of each case at each width goes beside the page.
//
// usage: node tests/page.mjs PAGE.html ENGINE [CASE...]
//   ENGINE: chromium, firefox or webkit; CASE: a case's name, for it alone
//
// puppeteer-core drives Chromium (through its DevTools protocol) and Firefox
// (through WebDriver BiDi); selenium-webdriver drives WebKitGTK's
// WebKitWebDriver, under xvfb-run. Both come from the npm manifest at the
// top of the tree (npm ci). The program's texts come from tests/texts.py,
// the page's own words from the page itself, so neither is written twice.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const WAIT = 10; // seconds for the page, or an answer of the program, to arrive
const SEARCH = 90; // for the worst entry, a billion candidates, on a slow machine
const PASTE = 60; // for the answers to a paste of 100,000 characters
// For a tap to be answered while the page shows them: a second or less on a
// quiet machine, 6 s seen on a busy one; a page that freezes takes minutes.
const TAP = 20;
// A case that takes longer has a browser that stopped answering.
const CASE_LIMIT = SEARCH + 6 * WAIT;
const INT_MAX = 2147483647;
const here = path.dirname(fileURLToPath(import.meta.url));

// A desktop's window, and a phone's screen, 390 CSS pixels wide.
const SCREENS = [
  ["desktop", { width: 1280, height: 900 }],
  ["phone", { width: 390, height: 844, phone: true }],
];

// ---- What the page must show

// The program's texts, as tests/texts.py has them, and its reports.
const python = process.env.PYTHON || "python3";
const reports = new Map();
function programTexts(asked) {
  const code = "import json, sys\n" +
    "from texts import COMPLAINT, ENCODING, PROMPT, QUESTION, report\n" +
    "print(json.dumps([t.decode(ENCODING) for t in (PROMPT, COMPLAINT, QUESTION)] +\n" +
    "  [report(n, d).decode(ENCODING) for n, d in json.loads(sys.argv[1])]))";
  const done = spawnSync(python, ["-B", "-c", code, JSON.stringify(asked)], { cwd: here,
    encoding: "utf-8" });
  if (done.status !== 0)
    throw new Error(`${python} could not read tests/texts.py: ${done.error || done.stderr}`);
  return JSON.parse(done.stdout);
}
let P, H, Q;
function report(n, divisors) {
  if (!reports.has(n))
    reports.set(n, programTexts([[n, divisors]])[3]);
  return reports.get(n);
}

// The page's own words, as the page holds them: a JSON object in its script
// element "words"; a word with a status in it has "{status}" for it.
function pageWords(html) {
  const m = html.match(/<script\b[^>]*\bid="words"[^>]*>([\s\S]*?)<\/script>/);
  return m ? JSON.parse(m[1]) : {};
}
let WORDS;

// The Content-Security-Policy that the README says the page needs.
function neededPolicy() {
  const m = fs.readFileSync(path.join(here, "..", "README.md"), "utf-8")
    .match(/^Content-Security-Policy: (.+)$/m);
  if (!m)
    throw new Error("README.md names no Content-Security-Policy");
  return m[1];
}

// The difference, around where it starts when the texts are long.
function differs(got, want) {
  if (got === want)
    return [];
  if (got.length + want.length < 2000)
    return ["the transcript differs", `  got:      ${JSON.stringify(got)}`,
      `  expected: ${JSON.stringify(want)}`];
  let at = 0;
  while (at < got.length && at < want.length && got[at] === want[at])
    at++;
  return [`the transcript differs from character ${at} on (${got.length} characters, ` +
    `${want.length} expected)`, `  got:      ${JSON.stringify(got.slice(Math.max(0, at - 40), at + 80))}`,
    `  expected: ${JSON.stringify(want.slice(Math.max(0, at - 40), at + 80))}`];
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- The cases: each gets the page just opened, and gives its problems.

// The page's parts a case reads, as expressions.
const TRANSCRIPT = "document.getElementById('output').textContent";
const ENDED_LINE = "(e => e.hidden ? null : e.textContent)(document.getElementById('ended'))";
const FOCUSED = "document.activeElement.id";
const STATUS = "document.getElementById('status').textContent";

// Whether `what()` comes true within `wait` seconds.
async function until(what, wait = WAIT) {
  const by = Date.now() + wait * 1000;
  for (;;) {
    if (await what())
      return true;
    if (Date.now() >= by)
      return false;
    await sleep(50);
  }
}

// Problems unless the transcript becomes exactly `want` within `wait`
// seconds: a transcript that goes past it, or stops short, fails.
async function arrives(page, want, wait = WAIT) {
  let got;
  await until(async () => {
    got = await page.js(TRANSCRIPT);
    return got === want || !want.startsWith(got);
  }, wait);
  return differs(got, want);
}

// Problems unless the page says the program has ended, and its restart
// button has the focus.
async function ends(page) {
  let line = null;
  if (!await until(async () => (line = await page.js(ENDED_LINE)) !== null))
    return ["the page does not say that the program has ended"];
  const problems = line === WORDS.ENDED ? [] : [
    `expected the end line ${JSON.stringify(WORDS.ENDED)}, got ${JSON.stringify(line)}`];
  const focused = await page.js(FOCUSED);
  if (focused !== "restart")
    problems.push(`the restart button lacks the focus: ${JSON.stringify(focused)} has it`);
  return problems;
}

// Whether the element `id` can be seen: its text, if it has any, is in
// what the page shows.
const shown = (page, id) => page.run((id) => {
  const e = document.getElementById(id);
  const words = (t) => t.split(/\s+/).join(" ").trim();
  return Boolean(e) && e.getClientRects().length > 0 &&
    words(document.body.innerText).includes(words(e.textContent));
}, id);

// The ids of the buttons that can be seen.
const buttons = (page) => page.run(() => Array.from(document.querySelectorAll("button"))
  .filter((b) => b.getClientRects().length > 0).map((b) => b.id));

// The text of the elements that aria-describedby names for `id`.
const described = (page, id) => page.run((id) => (document.getElementById(id)
  .getAttribute("aria-describedby") || "").split(" ").filter((i) => i)
  .map((i) => document.getElementById(i).textContent).join(" "), id);

// A whole dialogue typed line by line, each once its prompt is there: the
// accents right, what was typed left in the transcript, and all of it still
// there once the program has ended.
async function dialogue(page) {
  const focused = await page.js(FOCUSED);
  if (focused !== "input")
    return [`the input line lacks the focus as the page opens: ${JSON.stringify(focused)} has it`];
  let problems = await arrives(page, P);
  if (await shown(page, "cannot"))
    problems.push("the program runs, and the page says that it cannot");
  if (problems.length)
    return problems;
  const steps = [ // [what arrives, what is then typed]
    [P, "12"],
    [report(12, [2, 3, 4, 6]), "i"],
    [P, "abc"],
    [H + P, "4"],
    [report(4, [2]), "n"],
  ];
  let shownSoFar = "";
  for (const [arriving, typed] of steps) {
    shownSoFar += arriving;
    problems = await arrives(page, shownSoFar);
    if (problems.length)
      return problems;
    await page.type(typed + "\n");
    shownSoFar += typed + "\n";
  }
  problems = await arrives(page, shownSoFar);
  return problems.length ? problems : ends(page);
}

// The worst entry's search runs in the worker: the page takes a line typed
// meanwhile and shows it at once, and the program reads it once the summary
// is out, as from a terminal.
async function worstEntryWithTypingAhead(page) {
  let problems = await arrives(page, P);
  if (problems.length)
    return problems;
  await page.type(`${INT_MAX}\n`);
  await page.type("n\n");
  const typed = `${P}${INT_MAX}\nn\n`;
  problems = differs(await page.js(TRANSCRIPT), typed);
  if (problems.length)
    return ["while the search runs:", ...problems];
  problems = await arrives(page, typed + report(INT_MAX, []), SEARCH);
  return problems.length ? problems : ends(page);
}

// Ctrl+D ends the input; Enter on the restart button starts the program
// anew, below the run before, which stays; the button ends the input after
// what is typed so far, which stands on a line of its own.
async function endOfInputAndRestart(page) {
  let problems = await arrives(page, P);
  if (problems.length)
    return problems;
  await page.press("d", "Control");
  problems = await arrives(page, P + "\n");
  if (!problems.length)
    problems = await ends(page);
  if (problems.length)
    return problems;
  await page.press("Enter");
  problems = await arrives(page, P);
  if (problems.length)
    return ["after the restart:", ...problems];
  const words = (text) => text.split(/\s+/).filter(Boolean).join(" ");
  const kept = words(await page.js("document.querySelector('[role=log]').innerText"));
  if (!kept.startsWith(words(`${P}\n${WORDS.ENDED}\n${P}`)))
    return [`after the restart the first run is not kept above: ${JSON.stringify(kept.slice(0, 200))}`];
  const focused = await page.js(FOCUSED);
  if (focused !== "input")
    return [`after the restart the input line lacks the focus: ${JSON.stringify(focused)} has it`];
  await page.type("7");
  await page.tap("eof");
  problems = await arrives(page, P + "7\n" + report(7, []) + "\n");
  return problems.length ? problems : ends(page);
}

// A report with 238 divisors wraps: nothing scrolls sideways, and the
// input's text is large enough that a phone does not zoom in on it. The
// screenshot shows the report.
async function longLineWraps(page) {
  const n = 720720;
  let problems = await arrives(page, P);
  if (problems.length)
    return problems;
  await page.type(`${n}\n`);
  const divisors = [];
  for (let d = 2; d <= n / 2; d++) {
    if (n % d === 0)
      divisors.push(d);
  }
  problems = await arrives(page, `${P}${n}\n${report(n, divisors)}`);
  const [scroll, client] = await page.js(
    "[document.documentElement.scrollWidth, document.documentElement.clientWidth]");
  if (scroll > client)
    problems.push(`the page is ${scroll} px wide in a window of ${client} px`);
  const size = await page.js(
    "parseFloat(getComputedStyle(document.getElementById('input')).fontSize)");
  if (size < 16)
    problems.push(`the input's text is ${size} px, below the 16 px at which a phone zooms in`);
  return problems;
}

// 100,000 characters of words pasted into the field and sent with Enter are
// answered in full, a complaint and the prompt for each word, nothing
// dropped, within PASTE seconds; meanwhile a tap on the field is answered
// within TAP seconds. The paste sets the field's value, as JavaScript does
// here.
async function longPaste(page) {
  let problems = await arrives(page, P);
  if (problems.length)
    return problems;
  const words = "alma körte szilva ".repeat(6000).slice(0, 100000);
  await page.run((words) => { document.getElementById("input").value = words; }, words);
  await page.press("Enter");
  const want = P + words + "\n" + (H + P).repeat(words.split(/\s+/).filter(Boolean).length);
  const begun = Date.now();
  let slowest = 0;
  while (Date.now() - begun < PASTE * 1000) {
    const tapped = Date.now();
    await page.tap("input");
    const done = await page.js(`${TRANSCRIPT}.length`);
    slowest = Math.max(slowest, Date.now() - tapped);
    if (done >= want.length)
      break;
    await sleep(250);
  }
  const took = (Date.now() - begun) / 1000;
  problems = differs(await page.js(TRANSCRIPT), want);
  if (took >= PASTE)
    problems.push(`not answered in full within ${PASTE} s`);
  if (slowest > TAP * 1000)
    problems.push(`a tap took ${(slowest / 1000).toFixed(1)} s to be answered while the answers were shown`);
  return problems;
}

// Each button that can be seen, tapped, does what its name says: „Küldés”
// sends the line typed, as Enter does, and the program goes on; it is all
// that stands beside the field; „Bemenet lezárása”, apart from it, ends the
// input; „Újraindítás” starts the program anew.
async function everyButtonAtHand(page) {
  let problems = await arrives(page, P);
  if (problems.length)
    return problems;
  const beside = await page.run(() => {
    const field = document.getElementById("input").getBoundingClientRect();
    return Array.from(document.querySelectorAll("button, a, input, select, textarea"))
      .filter((e) => e.id !== "input" && e.getClientRects().length > 0).filter((e) => {
        const r = e.getBoundingClientRect();
        return r.bottom > field.top && r.top < field.bottom;
      }).map((e) => e.id);
  });
  if (JSON.stringify(beside) !== '["send"]')
    problems.push(`beside the field stand ${JSON.stringify(beside)}, not the send button alone`);
  const seen = await buttons(page);
  if (JSON.stringify(seen) !== '["send","eof"]')
    problems.push(`the buttons are ${JSON.stringify(seen)}, not send and eof`);
  if (problems.length)
    return problems;
  await page.type("12");
  await page.tap("send");
  const sent = P + "12\n" + report(12, [2, 3, 4, 6]);
  problems.push(...await arrives(page, sent));
  if (await page.js(ENDED_LINE) !== null)
    return [...problems, "the send button ended the program"];
  const focused = await page.js(FOCUSED);
  if (focused !== "input")
    problems.push(`after a tap on the send button ${JSON.stringify(focused)} has the focus`);
  await page.tap("eof");
  const ending = await arrives(page, sent + "\n");
  problems.push(...(ending.length ? ending : await ends(page)));
  if (problems.length)
    return problems;
  const after = await buttons(page);
  if (JSON.stringify(after) !== '["restart"]')
    problems.push(`once the program has ended the buttons are ${JSON.stringify(after)}`);
  await page.tap("restart");
  return [...problems, ...await arrives(page, P)];
}

// From the worst entry sent until the program asks again, the status,
// outside the output and a polite live region, says that the program
// computes; selecting the whole page for a copy takes none of it; it is gone
// once the program asks.
async function statusWhileSearching(page) {
  let problems = await arrives(page, P);
  if (problems.length)
    return problems;
  await page.type(`${INT_MAX}\n`);
  if (!await until(async () => await page.js(STATUS) === WORDS.WORKING))
    return [`no status ${JSON.stringify(WORDS.WORKING)} while the search runs`];
  const where = await page.run(() => {
    const s = document.getElementById("status");
    return [document.getElementById("output").contains(s), s.getAttribute("role"),
      s.closest("[role=log]") !== null];
  });
  if (JSON.stringify(where) !== '[false,"status",false]')
    problems.push(`the status: in the output, its role, in the log: ${JSON.stringify(where)}`);
  const copied = await page.run(() => {
    const s = getSelection();
    s.selectAllChildren(document.body);
    const text = s.toString();
    s.removeAllRanges();
    return text;
  });
  if (copied.includes(WORDS.WORKING) || !copied.includes(`${INT_MAX}`))
    problems.push(`selecting the page while the status shows copies ${JSON.stringify(copied)}`);
  problems.push(...await arrives(page, `${P}${INT_MAX}\n${report(INT_MAX, [])}`, SEARCH));
  if (!await until(async () => await page.js(STATUS) === ""))
    problems.push(`the status stays once the program asks: ${JSON.stringify(await page.js(STATUS))}`);
  return problems;
}

// What a screen reader has: the field named „Bemenet” and described by what
// the program asks; what the page speaks holds the program's answers but not
// the echo of a line typed; once the program has ended, the restart button,
// which takes the focus, is described by the last line and the end, which
// the focus would cut. Tab goes from the field to the send button, then to
// the end of input.
async function heard(page) {
  const problems = await arrives(page, P);
  const name = await page.js("document.getElementById('input').labels[0].textContent");
  if (name !== "Bemenet")
    problems.push(`the field is named ${JSON.stringify(name)}`);
  const asked = async () => await described(page, "input") === P.trim();
  if (!await until(asked))
    problems.push(`the field is described by ${JSON.stringify(await described(page, "input"))}, not the prompt`);
  await page.type("abc\n");
  problems.push(...await arrives(page, P + "abc\n" + H + P));
  if (!await until(asked))
    problems.push(`the field is described by ${JSON.stringify(await described(page, "input"))}, not the prompt`);
  const spoken = await page.js("document.getElementById('spoken').textContent");
  if (spoken.includes("abc") || !spoken.includes(H.trim()))
    problems.push(`the page speaks ${JSON.stringify(spoken)}`);
  for (const [modifier, want] of [[undefined, "send"], [undefined, "eof"], ["Shift", "send"],
    ["Shift", "input"]]) {
    await page.press("Tab", modifier);
    const focused = await page.js(FOCUSED);
    if (focused !== want)
      problems.push(`the focus is on ${JSON.stringify(focused)} where ${JSON.stringify(want)} should have it`);
  }
  if (problems.length)
    return problems;
  await page.type("7");
  await page.press("d", "Control");
  const ending = await ends(page);
  const restart = await described(page, "restart");
  if (!restart.includes(Q) || !restart.includes(WORDS.ENDED))
    ending.push(`the restart button is described by ${JSON.stringify(restart)}`);
  return ending;
}

// Served over http with the Content-Security-Policy that the README names,
// the page runs a dialogue, and the console shows no error (a page with no
// icon of its own would have the browser ask for one).
async function servedWithThePolicy(page) {
  await page.open(`${page.server}/needed`);
  return dialogue(page);
}

// The page where it cannot run: with scripts off, from disk; served with a
// policy that forbids its scripts; one that lets them run but refuses
// WebAssembly, or the worker. [name, the policy, what it says is the
// reason: null for no reason, or what the reason starts with and holds.]
const CANNOT = [
  ["scriptsOff", null, null],
  ["scriptsForbidden", "default-src 'self'", null],
  ["moduleRefused", "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline';" +
    " worker-src blob:; img-src data:", ["REASON", "WebAssembly"]],
  ["workerRefused", "default-src 'self'; script-src 'unsafe-inline' 'wasm-unsafe-eval';" +
    " style-src 'unsafe-inline'; img-src data:", ["NO_WORKER", ""]],
];

function cannotRun([name, policy, why]) {
  // The page's own text that it cannot run stands, and the field does not;
  // with the reason the page gives, if any.
  const test = async (page) => {
    if (policy !== null)
      await page.open(`${page.server}/${name}`);
    // A policy's refusals are the browser's to report; nothing else is.
    page.refusals = true;
    await until(async () => await page.js("document.getElementById('reason').textContent"));
    const problems = await shown(page, "cannot") ? [] : ["the page does not say that it cannot run"];
    for (const id of ["line", "ending"]) {
      if (await shown(page, id))
        problems.push(`${id} can be seen`);
    }
    const said = await page.js("(r => r.hidden ? null : r.textContent)(document.getElementById('reason'))");
    if (why === null && said !== null)
      problems.push(`it gives the reason ${JSON.stringify(said)}`);
    if (why !== null && !(said && said.startsWith(WORDS[why[0]]) && said.includes(why[1])))
      problems.push(`it gives the reason ${JSON.stringify(said)}, not ${JSON.stringify(WORDS[why[0]])} ... ${JSON.stringify(why[1])}`);
    return problems;
  };
  Object.defineProperty(test, "name", { value: `cannotRun_${name}` });
  return { test, scripts: policy !== null };
}

// Every case runs in every engine at every width. A row may say that its
// page runs with scripts off (a browser of its own), or that it cannot
// apply to an engine, with the reason (`skip`): it is then listed as
// skipped there.
const CASES = [
  { test: dialogue },
  { test: worstEntryWithTypingAhead },
  { test: endOfInputAndRestart },
  { test: longLineWraps },
  { test: longPaste },
  { test: everyButtonAtHand },
  { test: statusWhileSearching },
  { test: heard },
  { test: servedWithThePolicy },
  ...CANNOT.map(cannotRun),
];

// What in a page could ask for another file or address; its icon is empty.
const REFERENCE = new RegExp(String.raw`https?://|\b(?:src|href|action|srcset)\s*=(?!"data:,")|\burl\(|@import|` +
  String.raw`\bimport\s*\(|importScripts|\bfetch\(|XMLHttpRequest|WebSocket|EventSource`, "g");

// The page's own text names no other file or address: all it needs is in it.
function refersToNothing(html) {
  const found = [...new Set(html.match(REFERENCE) || [])].sort();
  return found.length ? [`the page refers to another file or address: ${found.join(", ")}`] : [];
}

// ---- The engines

// What a case does with the page, the same in every engine: `open` opens it
// anew (from disk, or from `url`), `js` gives the value of an expression in
// it, `run` of a function called there with the arguments given, `type`
// types into whatever has the focus ("\n" is Enter), `press` presses a key
// with a modifier, `tap` taps (or clicks) an element by its id; `heard`
// gives what the page asked for beyond itself and the errors on its console
// since it was opened. `server` is the test's own http server.
class Page {
  constructor(url, server) {
    this.url = this.current = url;
    this.server = server.url;
    this.served = server.requests;
    this.requests = [];
    this.refusals = false;
  }

  // What came before this opening is forgotten.
  forget(url) {
    this.current = url;
    this.refusals = false;
    this.requests.length = 0;
    this.served.length = 0;
  }

  ours(address) {
    return address === this.current || address.startsWith("blob:") || address.startsWith("data:");
  }

  async heard() {
    const asked = new Set(await this.js("performance.getEntriesByType('resource').map(e => e.name)"));
    for (const address of [...this.requests, ...this.served.map((p) => this.server + p)])
      asked.add(address);
    // A policy's refusals are the browser's to report, where a case says so.
    const refusal = (e) => this.refusals && /Content[- ]Security[- ]Policy/i.test(e);
    return [...[...asked].filter((a) => !this.ours(a)).sort().map((a) => `fetched ${a}`),
      ...(await this.errors()).filter((e) => !refusal(e)).map((e) => `console: ${e}`)];
  }
}

// Chromium and Firefox through puppeteer-core.
class PuppeteerPage extends Page {
  static async start(engine, screen, url, server, scripts) {
    const { default: puppeteer } = await import("puppeteer-core");
    const browser = await puppeteer.launch({
      browser: engine.puppeteer, executablePath: which(engine.executable), headless: true,
      // Scripts off from the start, as a setting: puppeteer would wait
      // for them in vain if they were turned off for the tab.
      args: [...engine.args || [], ...(scripts ? [] : ["--blink-settings=scriptEnabled=false"])],
      extraPrefsFirefox: { ...engine.prefs, ...(scripts ? {} : { "javascript.enabled": false }) },
      defaultViewport: null, protocolTimeout: 3 * WAIT * 1000,
      // The browser's own output would drown the test's.
      dumpio: false, handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false,
    });
    const page = new PuppeteerPage(url, server);
    page.browser = browser;
    page.process = browser.process();
    live.add(page.process);
    try {
      // A tab of its own: Firefox's first one lacks the focus, and keys
      // typed there activate no button.
      page.tab = await browser.newPage();
      await page.tab.setViewport(engine.viewport(screen));
      page.tab.setDefaultTimeout(3 * WAIT * 1000);
      page.logged = [];
      page.tab.on("request", (r) => page.requests.push(r.url()));
      page.tab.on("console", (m) => m.type() === "error" && page.logged.push(m.text()));
      page.tab.on("pageerror", (e) => page.logged.push(String(e.message || e)));
      page.phone = screen.phone && engine.touch;
    } catch (e) {
      await page.close();
      throw e;
    }
    return page;
  }

  async open(url = this.url) {
    this.forget(url);
    this.logged.length = 0;
    await this.tab.goto(url, { waitUntil: "load", timeout: WAIT * 1000 });
  }

  js(expression) {
    return this.tab.evaluate(expression);
  }

  run(fn, ...args) {
    return this.tab.evaluate(fn, ...args);
  }

  async errors() {
    return this.logged;
  }

  async type(text) {
    const lines = text.split("\n");
    for (const [i, part] of lines.entries()) {
      if (part)
        await this.tab.keyboard.type(part);
      if (i < lines.length - 1)
        await this.tab.keyboard.press("Enter");
    }
  }

  async press(key, modifier) {
    if (modifier)
      await this.tab.keyboard.down(modifier);
    await this.tab.keyboard.press(key);
    if (modifier)
      await this.tab.keyboard.up(modifier);
  }

  tap(id) {
    return this.phone ? this.tab.tap(`#${id}`) : this.tab.click(`#${id}`);
  }

  async screenshot(file) {
    await this.tab.screenshot({ path: file });
  }

  async close() {
    try {
      await Promise.race([this.browser.close(), sleep(WAIT * 1000)]);
    } catch {
      // killed below all the same
    }
    kill(this.process);
  }
}

// WebKitGTK's MiniBrowser through its WebDriver, on an X server of its own.
class WebKitPage extends Page {
  static async start(engine, screen, url, server, scripts) {
    const { Builder, By, Key } = await import("selenium-webdriver");
    const home = fs.mkdtempSync(path.join(os.tmpdir(), "osztok-webkit-"));
    // The browser's own toolbar is wider than a phone: in a theme of its
    // own it shrinks, and the window can be 390 pixels wide. The page's
    // own fonts and sizes are not the theme's.
    fs.mkdirSync(path.join(home, "config", "gtk-3.0"), { recursive: true });
    fs.writeFileSync(path.join(home, "config", "gtk-3.0", "gtk.css"),
      "window.background > * * { font-size: 1px; padding: 0; margin: 0; min-width: 0; " +
      "min-height: 0; border: 0; }\n");
    const port = await freePort();
    const page = new WebKitPage(url, server);
    page.home = home;
    // The browser's one way out but to the test's own server is a proxy of
    // the test's own, which answers every request with an error and keeps
    // its address: so what the page or its worker asks for is seen, and
    // nothing leaves the machine.
    page.proxy = await recorder(page.requests);
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, "config"),
      XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache") };
    page.said = "";
    page.process = spawn("xvfb-run", ["-a", "-f", path.join(home, "Xauthority"),
      "-s", "-screen 0 1280x1024x24", "WebKitWebDriver", `--port=${port}`],
    { env, detached: true, stdio: ["ignore", "pipe", "pipe"] });
    live.add(page.process);
    for (const stream of [page.process.stdout, page.process.stderr])
      stream.on("data", (data) => { page.said += data; });
    page.By = By;
    page.Key = Key;
    try {
      await page.ready(port);
      page.driver = await within(3 * WAIT, new Builder().usingServer(`http://127.0.0.1:${port}`)
        .withCapabilities({
          browserName: "MiniBrowser",
          "webkitgtk:browserOptions": { args: ["--automation",
            `--proxy=http://127.0.0.1:${page.proxy.address().port}`, "--ignore-host=127.0.0.1",
            ...(scripts ? [] : ["--enable-javascript=false"])] },
        }).build(), "WebKitWebDriver gave no session");
      await page.driver.manage().setTimeouts({ script: WAIT * 1000, pageLoad: WAIT * 1000 });
      await page.driver.manage().window().setRect({ width: screen.width, height: screen.height });
    } catch (e) {
      await page.close();
      throw e;
    }
    return page;
  }

  // Until the driver answers on its port.
  async ready(port) {
    const until = Date.now() + 3 * WAIT * 1000;
    while (Date.now() < until) {
      if (this.process.exitCode !== null)
        throw new Error(`xvfb-run WebKitWebDriver ended: ${this.said.trim()}`);
      try {
        if ((await fetch(`http://127.0.0.1:${port}/status`)).ok)
          return;
      } catch {
        // not yet listening
      }
      await sleep(100);
    }
    throw new Error(`WebKitWebDriver did not answer within ${3 * WAIT} s: ${this.said.trim()}`);
  }

  // WebKitWebDriver keeps no console log, and MiniBrowser's setting that
  // writes the console to its output does not reach the windows that the
  // driver opens: the page's errors are taken from the page itself, from
  // as soon as it has opened; an error on loading it is seen only in what
  // then fails.
  async open(url = this.url) {
    this.forget(url);
    await this.command(this.driver.get(url));
    await this.run(() => {
      const errors = window.testErrors = [], error = console.error;
      console.error = (...words) => {
        errors.push(words.join(" "));
        error.apply(console, words);
      };
      addEventListener("error", (e) => errors.push(e.message));
      addEventListener("unhandledrejection", (e) => errors.push(String(e.reason)));
    });
  }

  async errors() {
    return await this.js("window.testErrors") || [];
  }

  // A command of the driver, which waits as long as the browser does: a
  // browser that stops answering fails it, as puppeteer's protocolTimeout
  // does.
  command(promise) {
    return within(3 * WAIT, promise, `WebKitWebDriver gave no answer within ${3 * WAIT} s`);
  }

  js(expression) {
    return this.command(this.driver.executeScript(`return ${expression}`));
  }

  run(fn, ...args) {
    return this.command(this.driver.executeScript(fn, ...args));
  }

  type(text) {
    const keys = text.split("\n").join(this.Key.ENTER);
    return this.command(this.driver.actions().sendKeys(keys).perform());
  }

  press(key, modifier) {
    const named = (k) => (k.length === 1 ? k : this.Key[k.toUpperCase()]);
    let actions = this.driver.actions();
    if (modifier)
      actions = actions.keyDown(named(modifier));
    actions = actions.sendKeys(named(key));
    if (modifier)
      actions = actions.keyUp(named(modifier));
    return this.command(actions.perform());
  }

  tap(id) {
    return this.command(this.driver.findElement(this.By.id(id)).then((e) => e.click()));
  }

  async screenshot(file) {
    fs.writeFileSync(file, Buffer.from(await this.command(this.driver.takeScreenshot()), "base64"));
  }

  async close() {
    if (this.driver)
      await Promise.race([this.driver.quit().catch(() => {}), sleep(WAIT * 1000)]);
    kill(this.process);
    this.proxy.close();
    fs.rmSync(this.home, { recursive: true, force: true });
  }
}

// Each engine: the programs it needs with their Debian packages, and how
// it is started.
const ENGINES = {
  chromium: {
    needs: [["chromium", "chromium"]],
    Page: PuppeteerPage, puppeteer: "chrome", executable: "chromium",
    // No traffic of its own, no name resolved, so that nothing can be
    // fetched but from the test's own server; root needs --no-sandbox.
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--disable-background-networking",
      "--disable-component-update", "--disable-sync",
      "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"],
    touch: true,
    viewport: (s) => ({ width: s.width, height: s.height, deviceScaleFactor: s.phone ? 3 : 1,
      isMobile: Boolean(s.phone), hasTouch: Boolean(s.phone) }),
  },
  firefox: {
    needs: [["firefox-esr", "firefox-esr"]],
    Page: PuppeteerPage, puppeteer: "firefox", executable: "firefox-esr",
    // puppeteer's profile already stops updates, telemetry and the like;
    // with no name resolved, nothing else goes out either.
    prefs: { "network.dns.disabled": true, "network.prefetch-next": false,
      "network.http.speculative-parallel-limit": 0 },
    // Firefox through WebDriver BiDi emulates no phone: the viewport is
    // the phone's, its pixel ratio too.
    viewport: (s) => ({ width: s.width, height: s.height, deviceScaleFactor: s.phone ? 3 : 1 }),
  },
  webkit: {
    needs: [["WebKitWebDriver", "webkit2gtk-driver"], ["xvfb-run", "xvfb"], ["xauth", "xauth"]],
    Page: WebKitPage,
  },
};

// ---- Running them

function which(program) {
  return (process.env.PATH || "").split(path.delimiter).map((d) => path.join(d, program))
    .find((f) => { try { fs.accessSync(f, fs.constants.X_OK); return true; } catch { return false; } });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    }).on("error", reject);
  });
}

// Every browser started and not yet killed, killed however the run ends.
const live = new Set();
process.on("exit", () => live.forEach(kill));

// A proxy on the loopback that refuses every request, and notes the
// address asked for ("GET http://host/path" or "CONNECT host:443").
function recorder(requests) {
  return new Promise((resolve, reject) => {
    const server = net.createServer((socket) => {
      let head = "";
      socket.on("data", (data) => {
        head += data.toString("latin1");
        if (!head.includes("\r\n"))
          return;
        requests.push(head.split("\r\n")[0].split(" ")[1]);
        socket.end("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      });
      socket.on("error", () => {});
    });
    server.listen(0, "127.0.0.1", () => resolve(server)).on("error", reject);
  });
}

// A browser and all it started, killed: it runs in a process group of its
// own, which may outlive the process that started it.
function kill(child) {
  live.delete(child);
  if (!child)
    return;
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {
    // the group is gone already
  }
}

// The promise's value, or an error once `seconds` have passed.
function within(seconds, promise, what = `no answer within ${seconds} s`) {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(what)), seconds * 1000);
  })]).finally(() => clearTimeout(timer));
}

// A screenshot once the page has painted what it shows now: after two
// animation frames, the second of which starts after the first was drawn.
// Taken at once, WebKitGTK's showed the frame before the last change. With
// scripts off no frame is waited for, and none is asked for either.
async function settledScreenshot(page, file, scripts) {
  if (scripts)
    await page.js("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))");
  else
    await sleep(500);
  await page.screenshot(file);
}

const failure = (e) => (e && e.message ? e.message.split("\n")[0] : String(e));

// One case on a page already started; its problems, and its screenshot.
async function attempt(page, test, screen, shot, scripts = true) {
  return within(CASE_LIMIT, (async () => {
    await page.open();
    // A window that cannot be made as narrow as a phone tests nothing.
    const wide = await page.js("innerWidth");
    const problems = wide === screen.width ? [] : [
      `the page is ${wide} px wide, not the ${screen.name}'s ${screen.width}`];
    problems.push(...await test(page), ...await page.heard());
    await settledScreenshot(page, shot, scripts);
    return problems;
  })(), `the browser stopped answering: the case took more than ${CASE_LIMIT} s`);
}

async function* cases(engineName, url, server, shots, only) {
  const engine = ENGINES[engineName];
  const start = (screen, scripts = true) => within(6 * WAIT,
    engine.Page.start(engine, screen, url, server, scripts),
    `the browser did not start within ${6 * WAIT} s`);
  for (const [width, screen] of SCREENS) {
    let page;
    try {
      page = await start(screen);
    } catch (e) {
      yield [`browser_${engineName}_${width}`, [`${engineName} did not start: ${failure(e)}`]];
      continue;
    }
    let broken = null;
    for (const { test, scripts, skip } of CASES.filter((c) => !only.length || only.includes(c.test.name))) {
      const name = `${test.name}_${engineName}_${width}`;
      const shot = path.join(shots, `page-${engineName}-${width}-${test.name}.png`);
      if (skip && skip[engineName]) {
        yield [name, { skip: skip[engineName] }];
        continue;
      }
      if (broken) {
        yield [name, [`not tried: the browser failed in an earlier case (${broken})`]];
        continue;
      }
      if (scripts === false) {
        // Scripts are off for a browser as it starts: one of its own.
        let own = null;
        try {
          own = await start(screen, false);
          yield [name, await attempt(own, test, { ...screen, name: width }, shot, false)];
        } catch (e) {
          yield [name, [`the browser failed: ${failure(e)}`]];
        } finally {
          if (own)
            await own.close();
        }
        continue;
      }
      try {
        yield [name, await attempt(page, test, { ...screen, name: width }, shot)];
      } catch (e) {
        // A browser that fails, or a page that stops answering, fails its
        // case, and the rest at this width are not tried: each would wait
        // as long.
        broken = failure(e);
        yield [name, [`the browser failed: ${broken}`]];
      }
    }
    await page.close();
  }
}

// The page over http from 127.0.0.1, on a port that is free: at /needed
// with the policy that the README names, at /NAME with each policy of
// CANNOT; nothing else is there. Every path asked for is kept.
function serve(body) {
  const policies = new Map([["/needed", neededPolicy()],
    ...CANNOT.filter(([, policy]) => policy).map(([name, policy]) => [`/${name}`, policy])]);
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    if (!policies.has(request.url)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8",
      "Content-Security-Policy": policies.get(request.url) }).end(body);
  });
  return new Promise((resolve, reject) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, requests,
      url: `http://127.0.0.1:${server.address().port}` })).on("error", reject);
  });
}

// Each case's verdict as it comes, then the closing count, as tests/common.py
// has it; the exit status 1 when a case failed or none ran, 77 when all
// were skipped.
async function summarize(results) {
  let passed = 0, failed = 0, skipped = 0;
  let since = Date.now();
  for await (const [name, problems] of results) {
    const took = `(${((Date.now() - since) / 1000).toFixed(1)} s)`;
    since = Date.now();
    if (problems.skip) {
      console.log(`skip ${name}: ${problems.skip}`);
      skipped++;
      continue;
    }
    console.log(`${problems.length ? "FAIL" : "ok  "} ${name} ${took}`);
    for (const line of problems)
      console.log(`     ${line}`);
    passed += !problems.length;
    failed += Boolean(problems.length);
  }
  console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ""));
  return failed || !(passed || skipped) ? 1 : passed ? 0 : 77;
}

// What is missing to run an engine: its programs, by their Debian
// packages, and the node packages.
async function missing(engineName) {
  const lacking = [];
  for (const [program, pkg] of ENGINES[engineName].needs) {
    if (!which(program))
      lacking.push(`${program}: install the Debian package ${pkg}`);
  }
  const library = ENGINES[engineName].Page === WebKitPage ? "selenium-webdriver" : "puppeteer-core";
  try {
    await import(library);
  } catch {
    lacking.push(`the node package ${library}: run npm ci at the top of the source tree`);
  }
  return lacking;
}

function usage(why) {
  if (why)
    console.error(`page.mjs: ${why}`);
  console.error(`usage: node page.mjs PAGE.html ENGINE [CASE...]  (ENGINE: ${Object.keys(ENGINES).join(", ")})`);
  process.exit(2);
}

async function main() {
  const [file, engineName, ...only] = process.argv.slice(2);
  if (!file || !engineName)
    usage();
  if (!file.endsWith(".html") || !fs.existsSync(file))
    usage(`no such page: ${file}`);
  if (!Object.hasOwn(ENGINES, engineName))
    usage(`no such engine: ${engineName}`);
  const unknown = only.filter((name) => !CASES.some((c) => c.test.name === name));
  if (unknown.length)
    usage(`no such case: ${unknown.join(", ")}`);
  const lacking = await missing(engineName);
  if (lacking.length)
    return summarize([[`browser_${engineName}`, lacking]]);
  const html = fs.readFileSync(file, "utf-8");
  try {
    WORDS = pageWords(html);
  } catch (e) {
    return summarize([["page_words", [`the page's words are no JSON: ${failure(e)}`]]]);
  }
  if (typeof WORDS.ENDED !== "string")
    return summarize([["page_words", ["the page's words have no ENDED"]]]);
  let server;
  try {
    [P, H, Q] = programTexts([]);
    server = await serve(fs.readFileSync(file));
  } catch (e) {
    return summarize([["test_setup", [failure(e)]]]);
  }
  // One way out, through the pages' close, whatever stops the run.
  for (const signal of ["SIGTERM", "SIGINT"])
    process.on(signal, () => process.exit(1));
  const page = path.resolve(file);
  try {
    return await summarize((async function* () {
      yield ["refers_to_nothing", refersToNothing(html)];
      yield* cases(engineName, pathToFileURL(page).href, server, path.dirname(page), only);
    })());
  } finally {
    server.server.close();
  }
}

process.exitCode = await main();
