// The page in headless Chromium, timed as a student has it, beside the
// native program in the same run: the worst entry typed into a page just
// opened (the first, which the browser starts in its baseline tier) and
// twice more, in three fresh browsers, with the native program run before
// each; and a paste of words answered in full at a phone's width. It
// writes the seconds, every run's, to WORK/page.json for bench.py.
//
// usage: node bench/page.mjs PAGE PROGRAM WORK
// WORK holds worst.in and bench.py's page-texts.json.
import { spawnSync } from "node:child_process";
import { closeSync, existsSync, openSync, readFileSync, writeFileSync } from "node:fs";
import { delimiter, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const BROWSERS = 3;
const LATER = 2; // worst entries after the first, in each browser
const SEARCH = 300; // seconds for a worst entry at most, as bench/run.sh bounds a run
const PASTE = 60; // and for the paste: six times what the page must do
const START = 60; // for a browser to start and the page to ask, on a loaded machine

const [page, program, work] = process.argv.slice(2);
if (!work || process.argv.length !== 5) {
  console.error("usage: node bench/page.mjs PAGE PROGRAM WORK");
  process.exit(2);
}
let puppeteer;
try {
  ({ default: puppeteer } = await import("puppeteer-core"));
} catch (e) {
  if (e.code !== "ERR_MODULE_NOT_FOUND")
    throw e;
  console.error("bench/page.mjs needs puppeteer-core: run npm ci at the top of the source tree");
  process.exit(1);
}
const chromium = (process.env.PATH || "").split(delimiter).map((dir) => join(dir, "chromium"))
  .find(existsSync);
if (!chromium) {
  console.error("bench/page.mjs needs Chromium: install the Debian package chromium");
  process.exit(1);
}
const texts = JSON.parse(readFileSync(join(work, "page-texts.json"), "utf8"));
const url = pathToFileURL(resolve(page)).href;

// As tests/page.mjs has it: no traffic of the browser's own, no name
// resolved, so that nothing can be fetched.
const FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--host-resolver-rules=MAP * ~NOTFOUND"];
const DESKTOP = { width: 1280, height: 900 };
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// A browser of its own for each series, with a profile of its own: a
// module compiled in one would start optimized in the next.
async function browsing(viewport, series) {
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: FLAGS,
    timeout: START * 1000, protocolTimeout: (SEARCH + START) * 1000 });
  try {
    const tab = await browser.newPage();
    await tab.setViewport(viewport);
    await tab.goto(url, { timeout: START * 1000 });
    // Each Enter's moment, from which the answer is timed.
    await tab.evaluate(() => {
      window.entered = 0;
      document.addEventListener("keydown", (e) => {
        if (e.key === "Enter" && window.entered === null)
          window.entered = performance.now();
      }, true);
    });
    await asked(tab, 1, START);
    return await series(tab);
  } finally {
    await browser.close();
  }
}

// Waits until the output holds `text` for the `times`th time and returns
// the seconds since the last Enter. `polling` as waitForFunction takes it:
// "mutation" for a few writes, milliseconds for many.
async function arrives(tab, text, times, bound, polling = "mutation") {
  const since = await tab.waitForFunction((text, times) => {
    const output = document.getElementById("output").textContent;
    return output.split(text).length > times && [performance.now() - window.entered];
  }, { polling, timeout: bound * 1000 }, text, times);
  return (await since.jsonValue())[0] / 1000;
}

const asked = (tab, times, bound) => arrives(tab, texts.prompt, times, bound);

async function enter(tab, line) {
  await tab.evaluate(() => { window.entered = null; });
  await tab.keyboard.type(line);
  await tab.keyboard.press("Enter");
}

// The first worst entry and the later ones, each answered "i" to go on.
async function worst(tab) {
  const seconds = [];
  for (let k = 1; k <= 1 + LATER; k++) {
    await enter(tab, texts.worst);
    seconds.push(await arrives(tab, texts.summary, k, SEARCH));
    await enter(tab, "i");
    await asked(tab, k + 1, START);
  }
  return seconds;
}

// The paste goes in as one insertion, as a paste does, then Enter; done
// when the last word's complaint and prompt are there, after all the
// others. Null when it is not done within PASTE seconds.
async function paste(tab) {
  await tab.evaluate(() => { window.entered = null; });
  await tab.keyboard.sendCharacter(texts.paste);
  await tab.keyboard.press("Enter");
  try {
    return await arrives(tab, texts.answer, 1, PASTE, 100);
  } catch (e) {
    if (e.name !== "TimeoutError")
      throw e;
    return null;
  }
}

function native() {
  const input = openSync(join(work, "worst.in"), "r");
  try {
    const start = process.hrtime.bigint();
    const run = spawnSync(program, [], { stdio: [input, "ignore", "inherit"], timeout: SEARCH * 1000 });
    if (run.status !== 0)
      throw new Error(`${program} failed: ${run.error || run.signal || "status " + run.status}`);
    return Number(process.hrtime.bigint() - start) / 1e9;
  } finally {
    closeSync(input);
  }
}

const results = { native: [], first: [], later: [], paste: null, paste_bound: PASTE };
for (let k = 0; k < BROWSERS; k++) {
  results.native.push(native());
  const [first, ...later] = await browsing(DESKTOP, worst);
  results.first.push(first);
  results.later.push(...later);
}
results.paste = await browsing(PHONE, paste);
writeFileSync(join(work, "page.json"), JSON.stringify(results, null, 1) + "\n");
