// WebKit, WebKitGTK's MiniBrowser (the engine of Safari on iPads and
// Macs), through its WebKitWebDriver and selenium-webdriver, on an X server
// of its own under xvfb-run.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Page } from "./interface.mjs";
import { kill, watch } from "./processes.mjs";
import { freePort, refusingProxy } from "./server.mjs";
import { sleep, WAIT, within } from "./time.mjs";

class WebKitPage extends Page {
  static async start(screen, site, scripts, wait = WAIT) {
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
    const page = new WebKitPage(site);
    page.wait = wait;
    page.home = home;
    // The browser's one way out but to the test's own server is a proxy of
    // the test's own, which answers every request with an error and keeps
    // its address: so what the page or its worker asks for is seen, and
    // nothing leaves the machine.
    page.proxy = await refusingProxy(page.requests);
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, "config"),
      XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache") };
    page.said = "";
    page.process = watch(spawn("xvfb-run", ["-a", "-f", path.join(home, "Xauthority"),
      "-s", "-screen 0 1280x1024x24", "WebKitWebDriver", `--port=${port}`],
    { env, detached: true, stdio: ["ignore", "pipe", "pipe"] }));
    for (const stream of [page.process.stdout, page.process.stderr])
      stream.on("data", (data) => { page.said += data; });
    page.By = By;
    page.Key = Key;
    try {
      await page.ready(port);
      page.driver = await within(3 * wait, new Builder().usingServer(`http://127.0.0.1:${port}`)
        .withCapabilities({
          browserName: "MiniBrowser",
          "webkitgtk:browserOptions": { args: ["--automation",
            `--proxy=http://127.0.0.1:${page.proxy.address().port}`, "--ignore-host=127.0.0.1",
            ...(scripts ? [] : ["--enable-javascript=false"])] },
        }).build(), "WebKitWebDriver gave no session");
      await page.driver.manage().setTimeouts({ script: wait * 1000, pageLoad: wait * 1000 });
      await page.driver.manage().window().setRect({ width: screen.width, height: screen.height });
    } catch (e) {
      await page.close();
      throw e;
    }
    return page;
  }

  // Until the driver answers on its port.
  async ready(port) {
    const until = Date.now() + 3 * this.wait * 1000;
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
    throw new Error(`WebKitWebDriver did not answer within ${3 * this.wait} s: ` +
      this.said.trim());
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
    return within(3 * this.wait, promise,
      `WebKitWebDriver gave no answer within ${3 * this.wait} s`);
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

export default {
  needs: [["WebKitWebDriver", "webkit2gtk-driver"], ["xvfb-run", "xvfb"], ["xauth", "xauth"]],
  library: "selenium-webdriver",
  start: (screen, site, scripts, wait) => WebKitPage.start(screen, site, scripts, wait),
};
