// The page timed as a student has it, in each engine a student has
// (Chromium, Firefox ESR, WebKitGTK), beside the native program in the same
// run: the worst entry typed into a page just opened (the first, which a
// browser starts in its baseline tier) and twice more, in three fresh
// browsers of each engine, with the native program run before each; and a
// paste of words answered in full at a phone's width, with the longest
// frame the page took meanwhile. Each entry is timed from Enter to the
// answer on the page, and by the processor time of the browser's busiest
// thread, the one that searches. It writes the seconds, every run's, to
// WORK/page.json for bench.py.
//
// usage: node bench/page.mjs PAGE PROGRAM WORK [ENGINE...]
// WORK holds bench.py's worst.in; ENGINE is chromium, firefox or webkit,
// all three when none is named.
//
// The page test's drivers (tests/page/) start and drive the browsers, with
// the network cut as there; the program's texts are tests/cases.mjs's.
import { spawnSync } from "node:child_process";
import { closeSync, existsSync, openSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { divisors, report, TEXTS } from "../tests/cases.mjs";
import chromium from "../tests/page/chromium.mjs";
import firefox from "../tests/page/firefox.mjs";
import { which } from "../tests/page/processes.mjs";
import { sleep, within } from "../tests/page/time.mjs";
import webkit from "../tests/page/webkit.mjs";

const BROWSERS = 3; // fresh browsers of each engine
const LATER = 2; // worst entries after the first, in each browser
const SEARCH = 300; // seconds for a worst entry at most, as bench/run.sh bounds a run
const PASTE = 60; // and for the paste: six times what the page must do
const START = 60; // for a browser to start and the page to ask, on a loaded machine
const TICKS = 100; // clock ticks a second in /proc, on every Linux that runs this
const CHARACTERS = 100000; // of words pasted into the page
// What a student might paste: words, each of which the program refuses.
const WORDS = "Egy szám valódi osztói azok a számok, amelyekkel maradék nélkül osztható, " +
  "kivéve az egyet és önmagát.";

const [page, program, work, ...asked] = process.argv.slice(2);
if (!work) {
  console.error("usage: node bench/page.mjs PAGE PROGRAM WORK [ENGINE...]");
  process.exit(2);
}
const site = { url: pathToFileURL(resolve(page)).href, words: null };
// The worst entry is worst.in's number, the one the native program is given.
const WORST = readFileSync(join(work, "worst.in"), "ascii").split(/\s+/)[0];
const DESKTOP = { width: 1280, height: 900 };
const PHONE = { width: 390, height: 844, phone: true };

// What is typed and pasted into the page, and what the page must show.
const pasted = (WORDS + " ").repeat(Math.ceil(CHARACTERS / WORDS.length)).slice(0, CHARACTERS);
const refused = pasted.split(/\s+/).filter(Boolean).length;
const texts = {
  prompt: TEXTS.PROMPT, worst: WORST,
  summary: report(WORST, divisors(Number(WORST))).split("\n")[0],
  paste: pasted, answer: (TEXTS.COMPLAINT + TEXTS.PROMPT).repeat(refused),
};

const ENGINES = { chromium, firefox, webkit };

// Put into the page: the moment of each Enter, from which its answer is
// timed; watch(text, times) waits for the output to hold `text` for the
// `times`th time, or to end with it when `times` is 0, and notes the
// milliseconds since the Enter and the longest gap between two frames
// meanwhile.
function timing() {
  const bench = window.bench = { entered: 0, done: null, longest: 0 };
  document.addEventListener("keydown", (e) => {
    if (e.key === "Enter" && bench.entered === null)
      bench.entered = performance.now();
  }, true);
  // The frames are timed from the one before the Enter, so that the frame
  // in which the page takes the Enter counts too.
  let last = 0;
  const frame = (now) => {
    if (bench.done !== null)
      return;
    if (last && bench.entered !== null)
      bench.longest = Math.max(bench.longest, now - last);
    last = now;
    requestAnimationFrame(frame);
  };
  bench.watch = (text, times) => {
    bench.entered = bench.done = null;
    bench.longest = last = 0;
    const output = document.getElementById("output"), asks = document.getElementById("asks");
    // A flood's whole text is read once the page says what the program
    // asks, which it does only when the program waits: read at each frame,
    // it would lengthen the frames that are timed.
    const there = () => (times ? output.textContent.split(text).length > times
      : asks.textContent !== "" && output.textContent.endsWith(text));
    const seen = new MutationObserver(() => {
      if (bench.done === null && bench.entered !== null && there()) {
        bench.done = performance.now() - bench.entered;
        seen.disconnect();
      }
    });
    for (const node of [output, asks])
      seen.observe(node, { childList: true, subtree: true, characterData: true });
    requestAnimationFrame(frame);
    // Once a frame has been seen: the Enter comes after it.
    return new Promise((seen) => requestAnimationFrame(() => requestAnimationFrame(seen)));
  };
}

// The seconds from Enter to what the page watches for, and the longest
// frame; null when it does not come within `bound` seconds.
async function answered(browser, bound) {
  for (const until = Date.now() + bound * 1000; Date.now() < until; await sleep(50)) {
    const [done, longest] = await browser.run(() => [window.bench.done, window.bench.longest]);
    if (done !== null)
      return [done / 1000, longest / 1000];
  }
  return [null, null];
}

// The processor time of each thread of the browser's processes, in clock
// ticks, from /proc: on a busy machine the thread that searches is timed
// by it too, which the others' load changes less than the wall clock.
function ticks(root) {
  const parents = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    const stat = read(`/proc/${pid}/stat`);
    if (stat)
      parents.set(Number(pid), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
  }
  const ours = (pid) => {
    for (; pid > 1; pid = parents.get(pid)) {
      if (pid === root)
        return true;
    }
    return false;
  };
  const times = new Map();
  for (const pid of [...parents.keys()].filter(ours)) {
    for (const thread of list(`/proc/${pid}/task`)) {
      const stat = read(`/proc/${pid}/task/${thread}/stat`);
      if (stat) {
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        times.set(`${pid}/${thread}`, Number(fields[11]) + Number(fields[12]));
      }
    }
  }
  return times;
}

// A process or thread may end between listing it and reading it.
function read(file) {
  try {
    return readFileSync(file, "utf8");
  } catch {
    return null;
  }
}

function list(folder) {
  try {
    return readdirSync(folder);
  } catch {
    return [];
  }
}

// The seconds of processor time of the thread that took the most since `before`.
function busiest(before, after) {
  const most = Math.max(0, ...[...after].map(([thread, t]) => t - (before.get(thread) || 0)));
  return most / TICKS;
}

// The seconds from Enter to the answer, and the processor time of the
// browser's busiest thread meanwhile.
async function entry(browser, line, text, times, bound) {
  await browser.run((text, times) => window.bench.watch(text, times).then(() => true), text, times);
  const before = ticks(browser.process.pid);
  await browser.type(line);
  await browser.press("Enter");
  const [seconds] = await answered(browser, bound);
  if (seconds === null)
    throw new Error(`no answer to ${line} within ${bound} s`);
  return [seconds, busiest(before, ticks(browser.process.pid))];
}

// A browser of its own for each series: a module compiled in one would
// start optimized in the next.
async function browsing(engine, screen, series) {
  const browser = await within(3 * START, engine.start(screen, site, true, START),
    `the browser did not start within ${3 * START} s`);
  try {
    await browser.open();
    await browser.run(timing);
    for (const until = Date.now() + START * 1000;
      !(await browser.run((p) => document.getElementById("output").textContent.endsWith(p),
        texts.prompt)); await sleep(100)) {
      if (Date.now() > until)
        throw new Error(`the page did not ask within ${START} s`);
    }
    return await series(browser);
  } finally {
    await browser.close();
  }
}

// The first worst entry and the later ones, each answered "i" to go on.
async function worst(browser) {
  const seconds = [];
  for (let k = 1; k <= 1 + LATER; k++) {
    seconds.push(await entry(browser, texts.worst, texts.summary, k, SEARCH));
    await entry(browser, "i", texts.prompt, k + 1, START);
  }
  return seconds;
}

// The paste goes in as one insertion into the line, as a paste does, then
// Enter; done when the output ends with the last word's complaint and
// prompt, after all the others.
async function paste(browser) {
  await browser.run((text) => {
    const input = document.getElementById("input");
    input.value = text;
    input.dispatchEvent(new InputEvent("input", { inputType: "insertFromPaste", data: text }));
  }, texts.paste);
  await browser.run((answer) => window.bench.watch(answer, 0).then(() => true), texts.answer);
  await browser.press("Enter");
  return answered(browser, PASTE);
}

// The native program's seconds, and its processor time, from GNU time.
function native() {
  const input = openSync(join(work, "worst.in"), "r");
  const times = join(work, "native.time");
  try {
    const start = process.hrtime.bigint();
    const run = spawnSync("/usr/bin/time", ["-f", "%U %S", "-o", times, program],
      { stdio: [input, "ignore", "inherit"], timeout: SEARCH * 1000 });
    if (run.status !== 0)
      throw new Error(`${program} failed: ${run.error || run.signal || "status " + run.status}`);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    const [user, system] = readFileSync(times, "utf8").trim().split(/\s+/).slice(-2).map(Number);
    return [seconds, user + system];
  } finally {
    closeSync(input);
  }
}

const names = asked.length ? asked : Object.keys(ENGINES);
if (!existsSync("/usr/bin/time")) {
  console.error("bench/page.mjs needs GNU time: install the Debian package time");
  process.exit(1);
}
for (const name of names) {
  if (!ENGINES[name]) {
    console.error(`bench/page.mjs: no engine ${name}; ` +
      `there are ${Object.keys(ENGINES).join(", ")}`);
    process.exit(2);
  }
  for (const [program, pkg] of ENGINES[name].needs) {
    if (!which(program)) {
      console.error(`bench/page.mjs needs ${program}: install the Debian package ${pkg}`);
      process.exit(1);
    }
  }
  try {
    await import(ENGINES[name].library);
  } catch (e) {
    if (e.code !== "ERR_MODULE_NOT_FOUND")
      throw e;
    console.error(`bench/page.mjs needs the node package ${ENGINES[name].library}: ` +
      "run npm ci at the top of the source tree");
    process.exit(1);
  }
}
// The engines take turns, so that a change in the machine's load falls on
// each alike. Each figure is a pair: seconds, and the processor time.
const results = { paste_bound: PASTE, paste_length: CHARACTERS, engines: {} };
for (const name of names)
  results.engines[name] = { native: [], first: [], later: [], paste: [], longest: [] };
const shown = (pairs) => pairs.map(([s, cpu]) => `${s.toFixed(3)} s (${cpu.toFixed(2)})`).join(" ");
for (let k = 0; k < BROWSERS; k++) {
  for (const name of names) {
    const figures = results.engines[name];
    figures.native.push(native());
    const [first, ...later] = await browsing(ENGINES[name], DESKTOP, worst);
    figures.first.push(first);
    figures.later.push(...later);
    console.error(`${name}: native ${shown(figures.native.slice(-1))}, first ${shown([first])}, ` +
      `later ${shown(later)}`);
  }
}
for (const name of names) {
  const [seconds, longest] = await browsing(ENGINES[name], PHONE, paste);
  results.engines[name].paste.push(seconds);
  results.engines[name].longest.push(longest);
  console.error(`${name}: paste ${seconds} s, longest frame ${longest} s`);
}
writeFileSync(join(work, "page.json"), JSON.stringify(results, null, 1) + "\n");
