// The page in a real browser, as a user has it, in each engine a student
// has: Chromium, Firefox (Debian's firefox-esr) and WebKit (WebKitGTK, the
// engine of Safari on iPads and Macs). The browser opens the page from disk
// with the network cut, the keyboard types into whatever has the focus, and
// the texts are read back with their accents; at a desktop's width and at a
// phone's. Every case also checks that nothing was fetched and that the
// console shows no error. A screenshot of each case at each width goes
// beside the page.
//
// usage: node tests/page.mjs PAGE.html ENGINE    (chromium, firefox or webkit)
//
// puppeteer-core drives Chromium (through its DevTools protocol) and Firefox
// (through WebDriver BiDi); selenium-webdriver drives WebKitGTK's
// WebKitWebDriver, under xvfb-run. Both come from the npm manifest at the
// top of the tree (npm ci). The program's texts come from tests/texts.py,
// the page's own words from the const declarations of its script
// (web/page.js), so neither is written twice.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import vm from "node:vm";

const WAIT = 10; // seconds for the page, or an answer of the program, to arrive
const SEARCH = 90; // for the worst entry, a billion candidates, on a slow machine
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
    "from texts import COMPLAINT, ENCODING, PROMPT, report\n" +
    "print(json.dumps([PROMPT.decode(ENCODING), COMPLAINT.decode(ENCODING)] +\n" +
    "  [report(n, d).decode(ENCODING) for n, d in json.loads(sys.argv[1])]))";
  const done = spawnSync(python, ["-B", "-c", code, JSON.stringify(asked)], { cwd: here,
    encoding: "utf-8" });
  if (done.status !== 0)
    throw new Error(`${python} could not read tests/texts.py: ${done.error || done.stderr}`);
  return JSON.parse(done.stdout);
}
let P, H;
function report(n, divisors) {
  if (!reports.has(n))
    reports.set(n, programTexts([[n, divisors]])[2]);
  return reports.get(n);
}

// The page's own words, each a const of its script: a string, or an arrow
// function that makes one ("ended with status ...").
function pageWords(html) {
  const words = {};
  const declared = /^const ([A-Za-z]\w*) = ("(?:[^"\\\n]|\\.)*"|\(\w*\) => `[^`\n]*`);$/gm;
  for (const [, name, value] of html.matchAll(declared))
    words[name] = vm.runInNewContext(value);
  return words;
}
let WORDS;

const differs = (got, want) => got === want ? [] : ["the transcript differs",
  `  got:      ${JSON.stringify(got)}`, `  expected: ${JSON.stringify(want)}`];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- The cases: each gets the page just opened, and gives its problems.

// The page's parts a case reads, as expressions.
const TRANSCRIPT = "document.getElementById('output').textContent";
const ENDED_LINE = "(e => e.hidden ? null : e.textContent)(document.getElementById('ended'))";
const FOCUSED = "document.activeElement.id";

// Problems unless the transcript becomes exactly `want` within `wait`
// seconds: a transcript that goes past it, or stops short, fails.
async function arrives(page, want, wait = WAIT) {
  const until = Date.now() + wait * 1000;
  let got = await page.js(TRANSCRIPT);
  while (got !== want && want.startsWith(got) && Date.now() < until) {
    await sleep(50);
    got = await page.js(TRANSCRIPT);
  }
  return differs(got, want);
}

// Problems unless the page says the program has ended, and its restart
// button has the focus.
async function ends(page) {
  const until = Date.now() + WAIT * 1000;
  let line = await page.js(ENDED_LINE);
  while (line === null && Date.now() < until) {
    await sleep(50);
    line = await page.js(ENDED_LINE);
  }
  if (line === null)
    return ["the page does not say that the program has ended"];
  const problems = line === WORDS.ENDED ? [] : [
    `expected the end line ${JSON.stringify(WORDS.ENDED)}, got ${JSON.stringify(line)}`];
  const focused = await page.js(FOCUSED);
  if (focused !== "restart")
    problems.push(`the restart button lacks the focus: ${JSON.stringify(focused)} has it`);
  return problems;
}

// A whole dialogue typed line by line, each once its prompt is there: the
// accents right, what was typed left in the transcript, and all of it still
// there once the program has ended.
async function dialogue(page) {
  const focused = await page.js(FOCUSED);
  if (focused !== "input")
    return [`the input line lacks the focus as the page opens: ${JSON.stringify(focused)} has it`];
  const steps = [ // [what arrives, what is then typed]
    [P, "12"],
    [report(12, [2, 3, 4, 6]), "i"],
    [P, "abc"],
    [H + P, "4"],
    [report(4, [2]), "n"],
  ];
  let shown = "";
  for (const [arriving, typed] of steps) {
    shown += arriving;
    const problems = await arrives(page, shown);
    if (problems.length)
      return problems;
    await page.type(typed + "\n");
    shown += typed + "\n";
  }
  const problems = await arrives(page, shown);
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
// what is typed so far.
async function endOfInputAndRestart(page) {
  let problems = await arrives(page, P);
  if (problems.length)
    return problems;
  await page.endInput();
  problems = await arrives(page, P + "\n");
  if (!problems.length)
    problems = await ends(page);
  if (problems.length)
    return problems;
  await page.type("\n");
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
  problems = await arrives(page, P + "7" + report(7, []) + "\n");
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

// Every case runs in every engine at every width; a case that cannot apply
// to an engine names it here with the reason, and is listed as skipped.
const CASES = [
  [dialogue],
  [worstEntryWithTypingAhead],
  [endOfInputAndRestart],
  [longLineWraps],
];

// What in a page could ask for another file or address.
const REFERENCE = new RegExp(String.raw`https?://|\b(?:src|href|action|srcset)\s*=|\burl\(|@import|` +
  String.raw`\bimport\s*\(|importScripts|\bfetch\(|XMLHttpRequest|WebSocket|EventSource`, "g");

// The page's own text names no other file or address: all it needs is in it.
function refersToNothing(html) {
  const found = [...new Set(html.match(REFERENCE) || [])].sort();
  return found.length ? [`the page refers to another file or address: ${found.join(", ")}`] : [];
}

// ---- The engines

// What a case does with the page, the same in every engine: `js` gives the
// value of an expression in the page, `type` types into whatever has the
// focus ("\n" is Enter), `endInput` is Ctrl+D, `tap` taps (or clicks) an
// element by its id; `heard` gives what the page asked for beyond itself
// and the errors on its console since it was opened.
class Page {
  constructor(url) {
    this.url = url;
  }

  ours(address) {
    return address === this.url || address.startsWith("blob:") || address.startsWith("data:");
  }

  async heard() {
    const asked = new Set(await this.js("performance.getEntriesByType('resource').map(e => e.name)"));
    for (const address of this.requests)
      asked.add(address);
    return [...[...asked].filter((a) => !this.ours(a)).sort().map((a) => `fetched ${a}`),
      ...(await this.errors()).map((e) => `console: ${e}`)];
  }
}

// Chromium and Firefox through puppeteer-core.
class PuppeteerPage extends Page {
  static async start(engine, screen, url) {
    const { default: puppeteer } = await import("puppeteer-core");
    const browser = await puppeteer.launch({
      browser: engine.puppeteer, executablePath: which(engine.executable), headless: true,
      args: engine.args || [], extraPrefsFirefox: engine.prefs,
      defaultViewport: null, protocolTimeout: 3 * WAIT * 1000,
      // The browser's own output would drown the test's.
      dumpio: false, handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false,
    });
    const page = new PuppeteerPage(url);
    page.browser = browser;
    page.process = browser.process();
    live.add(page.process);
    try {
      // A tab of its own: Firefox's first one lacks the focus, and keys
      // typed there activate no button.
      page.tab = await browser.newPage();
      await page.tab.setViewport(engine.viewport(screen));
      page.tab.setDefaultTimeout(3 * WAIT * 1000);
      page.requests = [];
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

  async open() {
    this.requests = [];
    this.logged = [];
    await this.tab.goto(this.url, { waitUntil: "load", timeout: WAIT * 1000 });
  }

  js(expression) {
    return this.tab.evaluate(expression);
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

  async endInput() {
    await this.tab.keyboard.down("Control");
    await this.tab.keyboard.press("KeyD");
    await this.tab.keyboard.up("Control");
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
  static async start(engine, screen, url) {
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
    const page = new WebKitPage(url);
    page.requests = [];
    // The browser's one way out is a proxy of the test's own, which
    // answers every request with an error and keeps its address: so what
    // the page or its worker asks for is seen, and nothing leaves the
    // machine.
    page.proxy = await recorder(page.requests);
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, "config"),
      XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache") };
    page.home = home;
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
            `--proxy=http://127.0.0.1:${page.proxy.address().port}`] },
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
  // as soon as it has opened, an error on loading it is seen only in what
  // then fails.
  async open() {
    this.requests.length = 0;
    await this.command(this.driver.get(this.url));
    await this.js(`(() => {
      const errors = window.testErrors = [], error = console.error;
      console.error = (...words) => { errors.push(words.join(" ")); error.apply(console, words); };
      addEventListener("error", (e) => errors.push(e.message));
      addEventListener("unhandledrejection", (e) => errors.push(String(e.reason)));
      return true;
    })()`);
  }

  errors() {
    return this.js("window.testErrors");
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

  type(text) {
    const keys = text.split("\n").join(this.Key.ENTER);
    return this.command(this.driver.actions().sendKeys(keys).perform());
  }

  endInput() {
    return this.command(this.driver.actions().keyDown(this.Key.CONTROL).sendKeys("d")
      .keyUp(this.Key.CONTROL).perform());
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
    // fetched; root needs --no-sandbox.
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--host-resolver-rules=MAP * ~NOTFOUND"],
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

// A browser and all it started, killed: it runs in a process group of its own.
function kill(child) {
  live.delete(child);
  if (!child || child.exitCode !== null || child.signalCode !== null)
    return;
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {
    child.kill("SIGKILL");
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
async function settledScreenshot(page, file) {
  await page.js("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))");
  await page.screenshot(file);
}

const failure = (e) => (e && e.message ? e.message.split("\n")[0] : String(e));

async function* cases(engineName, url, shots) {
  const engine = ENGINES[engineName];
  for (const [width, screen] of SCREENS) {
    let page;
    try {
      page = await within(6 * WAIT, engine.Page.start(engine, screen, url),
        `the browser did not start within ${6 * WAIT} s`);
    } catch (e) {
      yield [`browser_${engineName}_${width}`, [`${engineName} did not start: ${failure(e)}`]];
      continue;
    }
    let broken = null;
    for (const [test, skip] of CASES) {
      const name = `${test.name}_${engineName}_${width}`;
      if (skip && skip[engineName]) {
        yield [name, { skip: skip[engineName] }];
        continue;
      }
      if (broken) {
        yield [name, [`not tried: the browser failed in an earlier case (${broken})`]];
        continue;
      }
      try {
        yield [name, await within(CASE_LIMIT, (async () => {
          await page.open();
          // A window that cannot be made as narrow as a phone tests nothing.
          const wide = await page.js("innerWidth");
          const problems = wide === screen.width ? [] : [
            `the page is ${wide} px wide, not the ${width}'s ${screen.width}`];
          problems.push(...await test(page), ...await page.heard());
          await settledScreenshot(page, path.join(shots, `page-${engineName}-${width}-${test.name}.png`));
          return problems;
        })(), `the browser stopped answering: the case took more than ${CASE_LIMIT} s`)];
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

// Each case's verdict as it comes, then the closing count, as tests/common.py
// has it; the exit status 1 when a case failed or none ran, 77 when all
// were skipped.
async function summarize(results) {
  let passed = 0, failed = 0, skipped = 0;
  for await (const [name, problems] of results) {
    if (problems.skip) {
      console.log(`skip ${name}: ${problems.skip}`);
      skipped++;
      continue;
    }
    console.log(`${problems.length ? "FAIL" : "ok  "} ${name}`);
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
  console.error(`usage: node page.mjs PAGE.html ENGINE  (ENGINE: ${Object.keys(ENGINES).join(", ")})`);
  process.exit(2);
}

async function main() {
  const [file, engineName, ...rest] = process.argv.slice(2);
  if (!file || !engineName || rest.length)
    usage();
  if (!file.endsWith(".html") || !fs.existsSync(file))
    usage(`no such page: ${file}`);
  if (!Object.hasOwn(ENGINES, engineName))
    usage(`no such engine: ${engineName}`);
  const lacking = await missing(engineName);
  if (lacking.length)
    return summarize([[`browser_${engineName}`, lacking]]);
  const html = fs.readFileSync(file, "utf-8");
  WORDS = pageWords(html);
  if (typeof WORDS.ENDED !== "string")
    return summarize([["page_words", ["the page's script declares no const ENDED"]]]);
  try {
    [P, H] = programTexts([]);
  } catch (e) {
    return summarize([["program_texts", [failure(e)]]]);
  }
  // One way out, through the pages' close, whatever stops the run.
  for (const signal of ["SIGTERM", "SIGINT"])
    process.on(signal, () => process.exit(1));
  const page = path.resolve(file);
  return summarize((async function* () {
    yield ["refers_to_nothing", refersToNothing(html)];
    yield* cases(engineName, pathToFileURL(page).href, path.dirname(page));
  })());
}

process.exitCode = await main();
