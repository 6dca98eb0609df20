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
// usage: node tests/page/main.mjs PAGE.html ENGINE [CASE...]
//   ENGINE: chromium, firefox or webkit; CASE: a case's name, for it alone
//
// The cases are in cases.mjs, the judge of their runs in judge.mjs, each engine's
// driver in a file of its name behind the one page interface
// (interface.mjs), the test's own servers in server.mjs. The drivers' node
// packages come from the npm manifest at the top of the tree (npm ci).
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { CASE_LIMIT, CASES, refersToNothing, served } from "./cases.mjs";
import chromium from "./chromium.mjs";
import firefox from "./firefox.mjs";
import { judge } from "./judge.mjs";
import { which } from "./processes.mjs";
import { serve } from "./server.mjs";
import { sleep, WAIT, within } from "./time.mjs";
import webkit from "./webkit.mjs";

const ENGINES = { chromium, firefox, webkit };

// A desktop's window, and a phone's screen, 390 CSS pixels wide.
const SCREENS = [
  ["desktop", { width: 1280, height: 900 }],
  ["phone", { width: 390, height: 844, phone: true }],
];

// The page's own words, as the page holds them: a JSON object in its script
// element "words"; a word with a status in it has "{status}" for it.
function pageWords(html) {
  const m = html.match(/<script\b[^>]*\bid="words"[^>]*>([\s\S]*?)<\/script>/);
  return m ? JSON.parse(m[1]) : {};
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
    problems.push(...await test(page), ...await judge(page, { quiet: true }, 0));
    await settledScreenshot(page, shot, scripts);
    return problems;
  })(), `the browser stopped answering: the case took more than ${CASE_LIMIT} s`);
}

async function* cases(engineName, site, shots, only) {
  const engine = ENGINES[engineName];
  const start = (screen, scripts = true) => within(6 * WAIT, engine.start(screen, site, scripts),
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
// packages, and its node package.
async function missing(engine) {
  const lacking = [];
  for (const [program, pkg] of engine.needs) {
    if (!which(program))
      lacking.push(`${program}: install the Debian package ${pkg}`);
  }
  try {
    await import(engine.library);
  } catch {
    lacking.push(`the node package ${engine.library}: run npm ci at the top of the source tree`);
  }
  return lacking;
}

function usage(why) {
  if (why)
    console.error(`page/main.mjs: ${why}`);
  console.error("usage: node tests/page/main.mjs PAGE.html ENGINE [CASE...]  " +
    `(ENGINE: ${Object.keys(ENGINES).join(", ")})`);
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
  const lacking = await missing(ENGINES[engineName]);
  if (lacking.length)
    return summarize([[`browser_${engineName}`, lacking]]);
  const html = fs.readFileSync(file, "utf-8");
  let words;
  try {
    words = pageWords(html);
  } catch (e) {
    return summarize([["page_words", [`the page's words are no JSON: ${failure(e)}`]]]);
  }
  if (typeof words.ENDED !== "string")
    return summarize([["page_words", ["the page's words have no ENDED"]]]);
  let server;
  try {
    server = await serve(fs.readFileSync(file), served());
  } catch (e) {
    return summarize([["test_setup", [failure(e)]]]);
  }
  // One way out, through the pages' close, whatever stops the run.
  for (const signal of ["SIGTERM", "SIGINT"])
    process.on(signal, () => process.exit(1));
  const page = path.resolve(file);
  const site = { url: pathToFileURL(page).href, server, words };
  try {
    return await summarize((async function* () {
      yield ["refers_to_nothing", refersToNothing(html)];
      yield* cases(engineName, site, path.dirname(page), only);
    })());
  } finally {
    server.server.close();
  }
}

process.exitCode = await main();
