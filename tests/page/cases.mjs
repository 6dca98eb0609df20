// The page's cases. Each gets the page just opened from disk (it may open
// it from the test's own http server instead) and gives its problems; what
// the page shows of a run it hands to the judge (judge.mjs). The program's
// texts and the dialogues are the other runners' too (tests/cases.json,
// through tests/cases.mjs); the page's own words are the page's
// (`page.words`).
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { CASES as DATA, TEXTS, divisors, report, steps } from "../cases.mjs";
import { judge } from "./judge.mjs";
import { sleep, until, WAIT } from "./time.mjs";

const { PROMPT: P, COMPLAINT: H, QUESTION: Q } = TEXTS;
const INT_MAX = 2147483647;

const SEARCH = 90; // for the worst entry, a billion candidates, on a slow machine
const PASTE = 60; // for the answers to a paste of 100,000 characters
// For a tap to be answered while the page shows them: a second or less on a
// quiet machine, 6 s seen on a busy one; a page that freezes takes minutes.
const TAP = 20;
// A case that takes longer has a browser that stopped answering.
export const CASE_LIMIT = SEARCH + 6 * WAIT;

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

// A dialogue of tests/cases.json typed line by line, each line once what
// comes before it is there: the accents right, what was typed left in the
// transcript, and all of it still there once the program has ended.
async function converse(page, steps) {
  let problems = await judge(page, { transcript: P, ended: null, focus: "input" });
  if (await shown(page, "cannot"))
    problems.push("the program runs, and the page says that it cannot");
  if (problems.length)
    return ["as the page opens:", ...problems];
  let shownSoFar = "";
  for (const [arriving, typed] of steps) {
    shownSoFar += arriving;
    problems = await judge(page, { transcript: shownSoFar, ended: null });
    if (problems.length)
      return problems;
    await page.type(typed);
    shownSoFar += typed;
  }
  return judge(page, { transcript: shownSoFar, ended: page.words.ENDED });
}

// The worst entry's search runs in the worker: the page takes a line typed
// meanwhile and shows it at once, and the program reads it once the summary
// is out, as from a terminal.
async function worstEntryWithTypingAhead(page) {
  let problems = await judge(page, { transcript: P });
  if (problems.length)
    return problems;
  await page.type(`${INT_MAX}\n`);
  await page.type("n\n");
  const typed = `${P}${INT_MAX}\nn\n`;
  problems = await judge(page, { transcript: typed, ended: null }, 0);
  if (problems.length)
    return ["while the search runs:", ...problems];
  return judge(page, { transcript: typed + report(INT_MAX, []), ended: page.words.ENDED }, SEARCH);
}

// Ctrl+D ends the input; Enter on the restart button starts the program
// anew, below the run before, which stays, with the focus on the input
// line; the button ends the input after what is typed so far, which stands
// on a line of its own.
async function endOfInputAndRestart(page) {
  let problems = await judge(page, { transcript: P });
  if (problems.length)
    return problems;
  await page.press("d", "Control");
  problems = await judge(page, { transcript: P + "\n", ended: page.words.ENDED });
  if (problems.length)
    return problems;
  await page.press("Enter");
  problems = await judge(page, { transcript: P, ended: null, focus: "input" });
  if (problems.length)
    return ["after the restart:", ...problems];
  const words = (text) => text.split(/\s+/).filter(Boolean).join(" ");
  const kept = words(await page.js("document.querySelector('[role=log]').innerText"));
  if (!kept.startsWith(words(`${P}\n${page.words.ENDED}\n${P}`)))
    return [`after the restart the first run is not kept above: ${JSON.stringify(kept.slice(0, 200))}`];
  await page.type("7");
  await page.tap("eof");
  return judge(page, { transcript: P + "7\n" + report(7, []) + "\n", ended: page.words.ENDED });
}

// A report with 238 divisors wraps: nothing scrolls sideways, and the
// input's text is large enough that a phone does not zoom in on it. The
// screenshot shows the report.
async function longLineWraps(page) {
  const n = 720720;
  let problems = await judge(page, { transcript: P });
  if (problems.length)
    return problems;
  await page.type(`${n}\n`);
  problems = await judge(page, { transcript: `${P}${n}\n${report(n, divisors(n))}` });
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
  let problems = await judge(page, { transcript: P });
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
    const done = await page.js("document.getElementById('output').textContent.length");
    slowest = Math.max(slowest, Date.now() - tapped);
    if (done >= want.length)
      break;
    await sleep(250);
  }
  const took = (Date.now() - begun) / 1000;
  problems = await judge(page, { transcript: want }, 0);
  if (took >= PASTE)
    problems.push(`not answered in full within ${PASTE} s`);
  if (slowest > TAP * 1000)
    problems.push(`a tap took ${(slowest / 1000).toFixed(1)} s to be answered while the answers were shown`);
  return problems;
}

// Each button that can be seen, tapped, does what its name says: „Küldés”
// sends the line typed, as Enter does, and the program goes on; it is all
// that stands beside the field; „Befejezés”, apart from it, ends the
// input; „Újraindítás” starts the program anew.
async function everyButtonAtHand(page) {
  let problems = await judge(page, { transcript: P });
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
  problems = await judge(page, { transcript: sent, ended: null, focus: "input" });
  if (problems.length)
    return ["after a tap on the send button:", ...problems];
  await page.tap("eof");
  problems = await judge(page, { transcript: sent + "\n", ended: page.words.ENDED });
  if (problems.length)
    return ["after a tap on the end of input:", ...problems];
  const after = await buttons(page);
  if (JSON.stringify(after) !== '["restart"]')
    problems.push(`once the program has ended the buttons are ${JSON.stringify(after)}`);
  await page.tap("restart");
  return [...problems, ...await judge(page, { transcript: P, ended: null })];
}

// From the worst entry sent until the program asks again, the status,
// outside the output and a polite live region, says that the program
// computes; selecting the whole page for a copy takes none of it; it is gone
// once the program asks.
async function statusWhileSearching(page) {
  let problems = await judge(page, { transcript: P });
  if (problems.length)
    return problems;
  // The worst entry five times on one line: searches of seconds, with no
  // wait between them, however fast the machine.
  const entries = Array(5).fill(INT_MAX);
  await page.type(`${entries.join(" i ")}\n`);
  problems = await judge(page, { status: page.words.WORKING });
  if (problems.length)
    return ["while the search runs:", ...problems];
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
  if (copied.includes(page.words.WORKING) || !copied.includes(`${INT_MAX}`))
    problems.push(`selecting the page while the status shows copies ${JSON.stringify(copied)}`);
  return [...problems,
    ...await judge(page, { transcript: `${P}${entries.join(" i ")}\n` +
      entries.map((n) => report(n, [])).join(P), status: "" }, SEARCH)];
}

// What a screen reader has: the field named „Bemenet” and described by what
// the program asks; what the page speaks holds the program's answers but not
// the echo of a line typed; once the program has ended, the restart button,
// which takes the focus, is described by the last line and the end, which
// the focus would cut. Tab goes from the field to the send button, then to
// the end of input.
async function heard(page) {
  const problems = await judge(page, { transcript: P });
  const name = await page.js("document.getElementById('input').labels[0].textContent");
  if (name !== "Bemenet")
    problems.push(`the field is named ${JSON.stringify(name)}`);
  const asked = async () => await described(page, "input") === P.trim();
  if (!await until(asked))
    problems.push(`the field is described by ${JSON.stringify(await described(page, "input"))}, not the prompt`);
  await page.type("abc\n");
  const complained = P + "abc\n" + H + P;
  problems.push(...await judge(page, { transcript: complained }));
  if (!await until(asked))
    problems.push(`the field is described by ${JSON.stringify(await described(page, "input"))}, not the prompt`);
  const spoken = await page.js("document.getElementById('spoken').textContent");
  if (spoken.includes("abc") || !spoken.includes(H.trim()))
    problems.push(`the page speaks ${JSON.stringify(spoken)}`);
  for (const [modifier, want] of [[undefined, "send"], [undefined, "eof"], ["Shift", "send"],
    ["Shift", "input"]]) {
    await page.press("Tab", modifier);
    const focus = await judge(page, { focus: want }, 0);
    if (focus.length)
      problems.push(`after ${modifier ? `${modifier}+` : ""}Tab:`, ...focus);
  }
  if (problems.length)
    return problems;
  await page.type("7");
  await page.press("d", "Control");
  const ending = await judge(page,
    { transcript: `${complained}7\n${report(7, [])}\n`, ended: page.words.ENDED });
  const restart = await described(page, "restart");
  if (!restart.includes(Q) || !restart.includes(page.words.ENDED))
    ending.push(`the restart button is described by ${JSON.stringify(restart)}`);
  return ending;
}

// What a select-all and copy (Ctrl+A, Ctrl+C) puts on the clipboard, read
// back with Ctrl+V in a text field of the test's own, which goes again.
async function copied(page) {
  await page.run(() => document.activeElement.blur());
  await page.press("a", "Control");
  await page.press("c", "Control");
  await page.run(() => {
    const field = document.createElement("textarea");
    field.id = "pasted";
    document.body.append(field);
    field.focus();
  });
  await page.press("v", "Control");
  return page.run(() => {
    const field = document.getElementById("pasted");
    field.remove();
    return field.value;
  });
}

const count = (text, part) => text.split(part).length - 1;

// Copying the whole page, while the program runs and once it has ended,
// gives the transcript once, as the program wrote it: what the page keeps
// for a screen reader is not copied.
async function copiedOnce(page) {
  const twelve = report(12, [2, 3, 4, 6]);
  // The report's own line, which the page speaks too.
  const summary = twelve.split("\n")[0];
  let transcript = P + "12\n" + twelve;
  let problems = await judge(page, { transcript: P });
  if (!problems.length) {
    await page.type("12\n");
    problems = await judge(page, { transcript });
  }
  if (problems.length)
    return problems;
  let text = await copied(page);
  if (!text.includes(transcript) || count(text, summary) !== 1)
    problems.push(`copying the page gives ${JSON.stringify(text)}`);
  await page.tap("input");
  await page.type("n\n");
  transcript += "n\n";
  problems.push(...await judge(page, { transcript, ended: page.words.ENDED }));
  text = await copied(page);
  if (!text.includes(transcript) || count(text, summary) !== 1 || count(text, Q) !== 1 ||
      count(text, page.words.ENDED) !== 1)
    problems.push(`copying the ended page gives ${JSON.stringify(text)}`);
  return problems;
}

// The text that a screen reader reads through: every text of the page but
// what is hidden from it (hidden, not displayed, aria-hidden).
const READ = `(() => {
  const out = [];
  const walk = (node) => {
    if (node.nodeType === Node.TEXT_NODE)
      return out.push(node.data);
    if (node.nodeType !== Node.ELEMENT_NODE || ["SCRIPT", "STYLE", "NOSCRIPT", "TEMPLATE"]
      .includes(node.tagName) || node.hidden || node.getAttribute("aria-hidden") === "true")
      return;
    const style = getComputedStyle(node);
    if (style.display === "none" || style.visibility === "hidden")
      return;
    node.childNodes.forEach(walk);
  };
  walk(document.body);
  return out.join("");
})()`;

// A screen reader reading the page through, once the program has ended
// and what it spoke is said, reads each line of the transcript once.
async function readThroughOnce(page) {
  const twelve = report(12, [2, 3, 4, 6]);
  let problems = await judge(page, { transcript: P });
  if (problems.length)
    return problems;
  await page.type("12\n");
  problems = await judge(page, { transcript: P + "12\n" + twelve });
  if (problems.length)
    return problems;
  await page.type("n\n");
  problems = await judge(page, { transcript: P + "12\n" + twelve + "n\n", ended: page.words.ENDED });
  let read;
  const once = async () => {
    read = await page.js(READ);
    return count(read, twelve.split("\n")[0]) === 1 && count(read, Q) === 1 &&
      count(read, P.trim()) === 1;
  };
  if (!await until(once))
    problems.push(`a screen reader reads ${JSON.stringify(read)}`);
  return problems;
}

// „A(z)” stays on one line with its number where the divisors before it
// fill the line up to it: a number starting the next line would read as
// one more divisor. What is copied is the program's text all the same.
async function numberKeptWithArticle(page) {
  let problems = await judge(page, { transcript: P });
  if (problems.length)
    return problems;
  // Characters to a line of the transcript, which is monospaced.
  const columns = await page.run(() => {
    const output = document.getElementById("output");
    const range = document.createRange();
    range.setStart(output.firstChild, 0);
    range.setEnd(output.firstChild, 10);
    return Math.floor(output.clientWidth / (range.getBoundingClientRect().width / 10));
  });
  // The first number whose divisors, a line of their own after the echo,
  // leave room for „A(z)” but not for the number after it.
  let n = 2, divisors;
  for (;; n++) {
    divisors = [];
    for (let d = 2; d <= n / 2; d++) {
      if (n % d === 0)
        divisors.push(d);
    }
    const used = divisors.join(" ").length + 1;
    if (divisors.length && used + 4 <= columns && used + 5 + String(n).length > columns)
      break;
  }
  const transcript = `${P}${n}\n${report(n, divisors)}`;
  await page.type(`${n}\n`);
  problems = await judge(page, { transcript });
  if (problems.length)
    return problems;
  // The tops of „A” and of the number's last digit: WebKit puts a range
  // that starts where a line wraps at the end of the line before.
  const tops = await page.run((head) => {
    const output = document.getElementById("output");
    const nodes = [];
    const walk = (node) => (node.nodeType === Node.TEXT_NODE ? nodes.push(node)
      : node.childNodes.forEach(walk));
    walk(output);
    const at = output.textContent.lastIndexOf(head);
    if (at < 0)
      return [];
    // The top of the character at `offset` in the transcript.
    const top = (offset) => {
      for (const node of nodes) {
        if (offset < node.length) {
          const range = document.createRange();
          range.setStart(node, offset);
          range.setEnd(node, offset + 1);
          return Math.round(range.getBoundingClientRect().top);
        }
        offset -= node.length;
      }
      return null;
    };
    return [top(at), top(at + head.length - 1)];
  }, `A(z) ${n}`);
  if (tops.length !== 2 || tops[0] === null || tops[0] !== tops[1])
    problems.push(`with ${n} at ${columns} characters to a line, the number starts a line ` +
      `below „A(z)”: ${JSON.stringify(tops)}`);
  const text = await copied(page);
  if (!text.includes(transcript))
    problems.push(`copying the page gives ${JSON.stringify(text)}, not the transcript ${JSON.stringify(transcript)}`);
  return problems;
}

// The end of input's keyboard shortcut stands beside its button where there
// is a keyboard, and not on a touch screen.
async function shortcutWithAKeyboard(page) {
  const problems = await judge(page, { transcript: P });
  const said = await page.js("document.getElementById('ending').innerText");
  const touch = Boolean(page.phone);
  if (said.includes("Ctrl+D") === touch)
    problems.push(`${touch ? "on a touch screen" : "with a keyboard"} the end of input reads ${JSON.stringify(said)}`);
  return problems;
}

// Opened again in its tab, as a reload does, the page runs as before with
// the field focused, one way: by its script, with no autofocus besides,
// which Chromium, when it finds the focus taken, notes on the console (as
// the page is drawn, if that comes before the script).
async function reopened(page) {
  const problems = await judge(page, { transcript: P, focus: "input" });
  await page.open();
  problems.push(...await judge(page, { transcript: P, focus: "input" }));
  const autofocus = await page.js("Array.from(document.querySelectorAll('[autofocus]'), e => e.id)");
  if (autofocus.length)
    problems.push(`besides the script, autofocus would focus ${JSON.stringify(autofocus)}`);
  await page.js("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))");
  return [...problems, ...await judge(page, { quiet: true }, 0)];
}

// A program that ends with a status other than 0 (a module of the test's
// own, which does nothing else) ends with the words that say it failed,
// and with its status; the restart button has the focus.
async function endsWithAnError(page) {
  const html = fs.readFileSync(fileURLToPath(page.url), "utf-8").replace(
    /(<script id="module" type="text\/plain">)[^<]*/, (_, open) => open + EXITS_3);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "osztok-page-"));
  const file = path.join(dir, "exits.html");
  fs.writeFileSync(file, html);
  try {
    await page.open(pathToFileURL(file).href);
    return await judge(page, { transcript: "", ended: page.words.ENDED_WITH.replace("{status}", "3") });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A module whose _start calls proc_exit(3), in base64.
const EXITS_3 = Buffer.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  0x01, 0x08, 0x02, 0x60, 0x01, 0x7f, 0x00, 0x60, 0x00, 0x00, // types: (i32), ()
  0x02, 0x24, 0x01, 0x16, ...Buffer.from("wasi_snapshot_preview1"), 0x09,
  ...Buffer.from("proc_exit"), 0x00, 0x00, // imports proc_exit, of type 0
  0x03, 0x02, 0x01, 0x01, // one function, of type 1
  0x07, 0x0a, 0x01, 0x06, ...Buffer.from("_start"), 0x00, 0x01, // exported as _start
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x03, 0x10, 0x00, 0x0b, // proc_exit(3)
]).toString("base64");

// Each dialogue, a case of its name.
function dialogue({ name }) {
  const played = steps(name);
  const test = (page) => converse(page, played);
  Object.defineProperty(test, "name", { value: name });
  return { test };
}

// Served over http with the Content-Security-Policy that the README names,
// the page runs the dialogue, and the console shows no error (a page with
// no icon of its own would have the browser ask for one).
const DIALOGUE = steps("dialogue");
async function servedWithThePolicy(page) {
  await page.open(`${page.server}/needed`);
  return converse(page, DIALOGUE);
}

// The page where it cannot run: with scripts off, from disk; served with a
// policy that forbids its scripts; one that lets them run but refuses
// WebAssembly, or the worker. [name, the policy, the id of the text that
// says so, which is an alert, whether it has the focus (not where neither
// the page's script nor its noscript part runs), the reason it gives: null
// for none, or the page's word that the reason starts with and what it
// then holds.]
const CANNOT = [
  ["scriptsOff", null, "noscript", true, null],
  ["scriptsForbidden", "default-src 'self'", "cannot", false, null],
  ["moduleRefused", "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline';" +
    " worker-src blob:; img-src data:", "cannot", true, ["REASON", "WebAssembly"]],
  ["workerRefused", "default-src 'self'; script-src 'unsafe-inline' 'wasm-unsafe-eval';" +
    " style-src 'unsafe-inline'; img-src data:", "cannot", true, ["NO_WORKER", "worker-src"]],
];

function cannotRun([name, policy, says, focused, why]) {
  // The page's own text that it cannot run stands, the other such text and
  // the field do not; with the reason the page gives, if any.
  const test = async (page) => {
    if (policy !== null)
      await page.open(`${page.server}/${name}`);
    // A policy's refusals are the browser's to report; nothing else is.
    page.refusals = true;
    // The reason may grow as the browser tells more.
    const given = "(r => r.hidden ? null : r.textContent)(document.getElementById('reason'))";
    let said = null;
    await until(async () => {
      said = await page.js(given);
      return said !== null && (why === null || said.includes(why[1]));
    });
    const problems = await shown(page, says) ? [] : [`the page does not say that it cannot run (#${says})`];
    for (const id of ["line", "ending", ...["cannot", "noscript"].filter((id) => id !== says)]) {
      if (await shown(page, id))
        problems.push(`${id} can be seen`);
    }
    const start = why && page.words[why[0]];
    if (why === null && said !== null)
      problems.push(`it gives the reason ${JSON.stringify(said)}`);
    if (why !== null && !(said && said.startsWith(start) && said.includes(why[1])))
      problems.push(`it gives the reason ${JSON.stringify(said)}, not ${JSON.stringify(start)} ... ${JSON.stringify(why[1])}`);
    const role = await page.run((id) => document.getElementById(id).getAttribute("role"), says);
    if (role !== "alert")
      problems.push(`the text that says so has the role ${JSON.stringify(role)}, not alert`);
    if (focused)
      problems.push(...await judge(page, { focus: says }, 0));
    return problems;
  };
  Object.defineProperty(test, "name", { value: `cannotRun_${name}` });
  return { test, scripts: policy !== null };
}

// Every case runs in every engine at every width. A row may say that its
// page runs with scripts off (a browser of its own), or that it cannot
// apply to an engine, with the reason (`skip`): it is then listed as
// skipped there.
export const CASES = [
  ...DATA.dialogues.map(dialogue),
  { test: worstEntryWithTypingAhead },
  { test: endOfInputAndRestart },
  { test: longLineWraps },
  { test: longPaste },
  { test: everyButtonAtHand },
  { test: statusWhileSearching },
  { test: heard },
  { test: servedWithThePolicy },
  { test: copiedOnce },
  { test: readThroughOnce },
  { test: numberKeptWithArticle },
  { test: shortcutWithAKeyboard },
  { test: endsWithAnError },
  { test: reopened },
  ...CANNOT.map(cannotRun),
];

// What the test's own http server serves, each path with its policy: the
// one that the README says the page needs, and each of CANNOT's.
export function served() {
  const readme = fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..",
    "README.md"), "utf-8");
  const needed = readme.match(/^Content-Security-Policy: (.+)$/m);
  if (!needed)
    throw new Error("README.md names no Content-Security-Policy");
  return new Map([["/needed", needed[1]],
    ...CANNOT.filter(([, policy]) => policy).map(([name, policy]) => [`/${name}`, policy])]);
}

// What in a page could ask for another file or address; its icon is empty.
const REFERENCE = new RegExp(String.raw`https?://|\b(?:src|href|action|srcset)\s*=(?!"data:,")|\burl\(|@import|` +
  String.raw`\bimport\s*\(|importScripts|\bfetch\(|XMLHttpRequest|WebSocket|EventSource`, "g");

// The page's own text names no other file or address: all it needs is in
// it. A case of the page's text, run before the browser's.
export function refersToNothing(html) {
  const found = [...new Set(html.match(REFERENCE) || [])].sort();
  return found.length ? [`the page refers to another file or address: ${found.join(", ")}`] : [];
}
